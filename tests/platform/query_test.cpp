/*
 * Runs attribute queries against real files in a temporary directory and compares the names
 * delivered with the exact set expected. The fixture points the query code at that directory and
 * tags its files so that near misses differ from a match in one respect, such as case, type or Id.
 * Predicates are pushed in postfix order, operands first and then the operator that takes them. A
 * query is given its volume and predicate, started with Fetch, and then drained with GetNextEntry
 * until B_ENTRY_NOT_FOUND. The remaining tests skip or spoil one of these steps and check which
 * call reports it.
 */
#include "platform/core/query.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "temporary_store.h"

namespace platform {
namespace {

using platform_test::TemporaryStore;

constexpr const char* kGeneration = "CORTEXA:Generation";
constexpr const char* kSignApp = "CORTEXA:SignApp";
constexpr const char* kId = "CORTEXA:Id";
constexpr const char* kTrainer = "application/x-vnd.Halvane_Clavito";
// The length argument keeps the NUL: this is the trainer's signature followed by the two bytes NUL
// and 'x'. Built from a plain literal, the suffix would end at the NUL and add nothing.
const std::string kTrainerWithNul = std::string(kTrainer) + std::string("\0x", 2);

// The attributes a network file may carry; a missing one is left out.
struct Tags {
  std::optional<int32_t> generation;
  std::optional<std::string> owner;
  std::optional<int64_t> id;
};

// Writes just the members that are set, so a second call on a tagged file changes one attribute
// and leaves the others as they were. The last test relies on this to age files. A failed ASSERT
// returns from this function only; the calling test goes on.
void Tag(const std::string& path, const Tags& tags) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << path;
  if (tags.generation) {
    EXPECT_EQ(fs_write_attr(fd, kGeneration, B_INT32_TYPE, 0, &*tags.generation, 4), 4);
  }
  if (tags.owner) {
    // The stored value includes the terminating NUL, hence size() + 1. Taking the length from
    // size() also keeps an owner with a NUL inside whole, where strlen would cut it.
    EXPECT_GT(fs_write_attr(fd, kSignApp, B_STRING_TYPE, 0, tags.owner->c_str(),
                            tags.owner->size() + 1),
              0);
  }
  if (tags.id) {
    EXPECT_EQ(fs_write_attr(fd, kId, B_INT64_TYPE, 0, &*tags.id, 8), 8);
  }
  ::close(fd);
}

// "Generation <op> generation and Id == 0 and SignApp == owner", the store's predicate.
void PushOwnerPredicate(Query& query, const std::string& owner, int32_t generation,
                        query_op op) {
  // The attribute goes first and so becomes the left operand: Generation, -1, B_EQ reads
  // "Generation == -1". With B_LE the order decides which side is the smaller one.
  query.PushAttr(kGeneration);
  query.PushInt32(generation);
  query.PushOp(op);
  query.PushAttr(kId);
  query.PushInt64(0);
  query.PushOp(query_op::B_EQ);
  // Folds the two conditions so far into one. The next comparison makes it two again and the last
  // B_AND leaves a single condition, which is what Fetch accepts.
  query.PushOp(query_op::B_AND);
  query.PushAttr(kSignApp);
  query.PushString(owner);
  query.PushOp(query_op::B_EQ);
  query.PushOp(query_op::B_AND);
}

// Generation `generation` of `owner`, as the store looks it up.
void PushLookup(Query& query, const std::string& owner, int32_t generation) {
  PushOwnerPredicate(query, owner, generation, query_op::B_EQ);
}

// Every current or older network of `owner`, as retirement asks for them.
void PushRetirement(Query& query, const std::string& owner) {
  // The current generation is 0 and older ones are negative, so "<= 0" covers them all. In the
  // fixture it matches 0, -1 and -4.
  PushOwnerPredicate(query, owner, 0, query_op::B_LE);
}

// Stands for a file system that is not at hand.
class FakeFileSystem : public AttributeFileSystem {
 public:
  explicit FakeFileSystem(bool supports) : supports_(supports) {}
  // Gives the fixed answer whatever the path, so a test can choose the outcome of the volume check
  // without needing such a file system.
  bool SupportsUserAttributes(const std::string&) const override { return supports_; }

 private:
  bool supports_;
};

// A store directory with networks of two owners and files that no query may find.
class QueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any query of the test, since the queries look for files in the directory
    // set here.
    SetQueryDirectory(store_.Path());
    Tag(store_.CreateFile("100"), {0, kTrainer, 0});
    Tag(store_.CreateFile("101"), {-1, kTrainer, 0});
    // The gap between -1 and -4 is deliberate data for the tests: a lookup has to hit the exact
    // generation and not the nearest one.
    Tag(store_.CreateFile("102"), {-4, kTrainer, 0});
    Tag(store_.CreateFile("110"), {0, "application/x-vnd.halvane_clavito", 0});  // case differs
    // The trainer's signature is a prefix of this owner, so a comparison that stopped at the
    // shorter string would wrongly find this file.
    Tag(store_.CreateFile("111"), {0, "application/x-vnd.Halvane_Clavito2", 0});
    // The trainer's signature with a NUL and more after it: another owner.
    Tag(store_.CreateFile("112"), {0, kTrainerWithNul, 0});
    Tag(store_.CreateFile("120"), {0, kTrainer, 1});                // Id other than 0
    Tag(store_.CreateFile("121"), {0, kTrainer, std::nullopt});     // tagging stopped early
    Tag(store_.CreateFile("122"), {std::nullopt, std::nullopt, std::nullopt});  // untagged
    // A generation of another type than the one asked for.
    const std::string wide = store_.CreateFile("123");
    Tag(wide, {std::nullopt, kTrainer, 0});
    const int fd = ::open(wide.c_str(), O_WRONLY);
    // The value equals the generation looked up most, so the attribute's type alone keeps "123"
    // out of the results.
    const int64_t generation = 0;
    fs_write_attr(fd, kGeneration, B_INT64_TYPE, 0, &generation, 8);
    ::close(fd);
    // Neither a directory nor a symbolic link is a network file, tags or not.
    const std::string directory = store_.PathOf("130");
    ASSERT_EQ(::mkdir(directory.c_str(), 0777), 0);
    // The link leads to "100", which does match. A query that followed links would deliver "131"
    // as well.
    ASSERT_EQ(::symlink(store_.PathOf("100").c_str(), store_.PathOf("131").c_str()), 0);
  }
  // Runs before store_ is destroyed, so the query code stops pointing at the directory before it
  // is removed.
  void TearDown() override { SetQueryDirectory(""); }

  Volume StoreVolume() const { return Volume(dev_for_path(store_.Path())); }

  // Runs the predicate pushed by `push` on the store volume; the names found.
  std::set<std::string> Found(const std::function<void(Query&)>& push) {
    Query query;
    // Clearing a query that has not been used yet must do no harm. It has to precede SetVolume and
    // the pushes, because it drops both.
    query.Clear();
    EXPECT_EQ(query.SetVolume(StoreVolume()), B_OK);
    push(query);
    EXPECT_EQ(query.Fetch(), B_OK);
    std::set<std::string> names;
    Entry entry;
    status_t status;
    // Any status other than B_OK ends the loop, so the check after it is needed to tell a real end
    // from an error halfway through the files.
    while ((status = query.GetNextEntry(&entry)) == B_OK) {
      std::string name, path;
      EXPECT_EQ(entry.GetName(&name), B_OK);
      EXPECT_EQ(entry.GetPath(&path), B_OK);
      // Holds only for entries directly inside the store directory, with an unaltered path.
      EXPECT_EQ(path, store_.PathOf(name));
      // The set would silently swallow a repeated name; insert reports it, so a file delivered
      // twice fails the test.
      EXPECT_TRUE(names.insert(name).second) << name << " delivered twice";
    }
    EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
    EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);  // and stays so
    return names;
  }

  TemporaryStore store_;
};

TEST_F(QueryTest, PredicatesFindExactlyTheMatchingFiles) {
  using Names = std::set<std::string>;
  // Each case names the complete result, so a file too many fails it just as a missing one does.
  const struct {
    const char* what;
    std::function<void(Query&)> push;
    Names expected;
  } kCases[] = {
      {"newest of the trainer", [](Query& q) { PushLookup(q, kTrainer, 0); }, {"100"}},
      {"one before", [](Query& q) { PushLookup(q, kTrainer, -1); }, {"101"}},
      {"oldest", [](Query& q) { PushLookup(q, kTrainer, -4); }, {"102"}},
      {"no generation 1", [](Query& q) { PushLookup(q, kTrainer, 1); }, {}},
      {"no generation -5", [](Query& q) { PushLookup(q, kTrainer, -5); }, {}},
      {"owner differing in case", [](Query& q) { PushLookup(q, "application/x-vnd.halvane_clavito", 0); },
       {"110"}},
      {"owner in capitals", [](Query& q) { PushLookup(q, "APPLICATION/X-VND.HALVANE_CLAVITO", 0); }, {}},
      {"owner a prefix of another", [](Query& q) { PushLookup(q, "application/x-vnd.Halvane_Clav", 0); },
       {}},
      {"owner with a NUL inside", [](Query& q) { PushLookup(q, kTrainerWithNul, 0); }, {"112"}},
      {"unknown owner", [](Query& q) { PushLookup(q, "application/x-vnd.Be-Scribio", 0); }, {}},
      {"retirement of the trainer", [](Query& q) { PushRetirement(q, kTrainer); },
       {"100", "101", "102"}},
      {"value before attribute",
       [](Query& q) {
         // Reads "-1 <= Generation and SignApp == trainer". "100" (0) and "101" (-1) pass and
         // "102" (-4) fails. Nothing is said about Id, so "120" with Id 1 and "121" without an Id
         // are found too. "123" stays out because its generation is an int64.
         q.PushInt32(-1);
         q.PushAttr(kGeneration);
         q.PushOp(query_op::B_LE);
         q.PushAttr(kSignApp);
         q.PushString(kTrainer);
         q.PushOp(query_op::B_EQ);
         q.PushOp(query_op::B_AND);
       },
       {"100", "101", "120", "121"}},
      {"Id other than 0",
       [](Query& q) {
         // A single comparison is a complete predicate, with no B_AND needed. "120" is the one
         // file tagged with Id 1.
         q.PushAttr(kId);
         q.PushInt64(1);
         q.PushOp(query_op::B_EQ);
       },
       {"120"}},
  };
  for (const auto& test_case : kCases)
    EXPECT_EQ(Found(test_case.push), test_case.expected) << test_case.what;
}

TEST_F(QueryTest, AFileWhoseIdIsNotZeroIsNeverFoundByTheStoresQueries) {
  // The range reaches one step past both ends of the fixture's generations, -4 to 0. "120" has the
  // trainer's signature and generation 0, so its Id of 1 is all that keeps it out.
  for (int32_t generation = -5; generation <= 1; ++generation)
    EXPECT_EQ(Found([&](Query& q) { PushLookup(q, kTrainer, generation); }).count("120"), 0u);
  EXPECT_EQ(Found([](Query& q) { PushRetirement(q, kTrainer); }).count("120"), 0u);
}

// The pushes report nothing here; a wrong predicate comes to light in Fetch. A predicate is
// complete when exactly one condition remains. "operand left over" pushes 1, Generation, 0 and
// B_EQ, which leaves the 1 beside the finished condition and is refused.
TEST_F(QueryTest, MalformedPredicatesAreRefusedByFetch) {
  const struct {
    const char* what;
    std::function<void(Query&)> push;
  } kCases[] = {
      {"nothing", [](Query&) {}},
      {"an attribute alone", [](Query& q) { q.PushAttr(kGeneration); }},
      {"no operator", [](Query& q) { q.PushAttr(kGeneration); q.PushInt32(0); }},
      {"one operand", [](Query& q) { q.PushAttr(kGeneration); q.PushOp(query_op::B_EQ); }},
      {"operator first", [](Query& q) { q.PushOp(query_op::B_EQ); q.PushAttr(kGeneration); q.PushInt32(0); }},
      {"AND of values", [](Query& q) { q.PushAttr(kGeneration); q.PushInt32(0); q.PushOp(query_op::B_AND); }},
      {"AND of one condition",
       [](Query& q) { q.PushAttr(kGeneration); q.PushInt32(0); q.PushOp(query_op::B_EQ); q.PushOp(query_op::B_AND); }},
      {"comparison of conditions",
       [](Query& q) {
         // Leaves two finished conditions. B_LE needs an attribute and a value, so it cannot take
         // them, although B_AND could.
         q.PushAttr(kGeneration); q.PushInt32(0); q.PushOp(query_op::B_EQ);
         q.PushAttr(kId); q.PushInt64(0); q.PushOp(query_op::B_EQ);
         q.PushOp(query_op::B_LE);
       }},
      {"operand left over",
       [](Query& q) { q.PushInt32(1); q.PushAttr(kGeneration); q.PushInt32(0); q.PushOp(query_op::B_EQ); }},
      {"empty attribute name", [](Query& q) { q.PushAttr(""); q.PushInt32(0); q.PushOp(query_op::B_EQ); }},
      {"unknown operator", [](Query& q) { q.PushAttr(kGeneration); q.PushInt32(0); q.PushOp(query_op(42)); }},
  };
  for (const auto& test_case : kCases) {
    Query query;
    // With a volume set, the predicate is the one thing left that can make Fetch fail.
    ASSERT_EQ(query.SetVolume(StoreVolume()), B_OK);
    test_case.push(query);
    EXPECT_NE(query.Fetch(), B_OK) << test_case.what;
    Entry entry;
    // A refused Fetch leaves nothing to iterate over, and the caller sees the ordinary end of the
    // results.
    EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND) << test_case.what;
  }
}

TEST_F(QueryTest, ClearForgetsPredicateAndVolume) {
  Query query;
  ASSERT_EQ(query.SetVolume(StoreVolume()), B_OK);
  PushLookup(query, kTrainer, 0);
  ASSERT_EQ(query.Fetch(), B_OK);
  // "100" was waiting to be delivered at this point; Clear discards the running query together
  // with its predicate and volume.
  query.Clear();
  Entry entry;
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  PushLookup(query, kTrainer, -1);
  EXPECT_NE(query.Fetch(), B_OK);  // no volume any more
  // The predicate pushed before the failed Fetch is still there and is not pushed again, so a
  // failed Fetch keeps it. It also shows that the volume may be set after the predicate.
  ASSERT_EQ(query.SetVolume(StoreVolume()), B_OK);
  ASSERT_EQ(query.Fetch(), B_OK);
  ASSERT_EQ(query.GetNextEntry(&entry), B_OK);
  std::string name;
  EXPECT_EQ(entry.GetName(&name), B_OK);
  // "101" has generation -1. Had the first predicate, for generation 0, survived Clear, Fetch
  // would have failed or "100" would have come back.
  EXPECT_EQ(name, "101");
}

TEST_F(QueryTest, NothingIsFoundBeforeFetch) {
  Query query;
  Entry entry;
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  ASSERT_EQ(query.SetVolume(StoreVolume()), B_OK);
  PushLookup(query, kTrainer, 0);
  // Volume and predicate are complete and "100" would match, but without Fetch there are no
  // results.
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(entry.IsValid());
  // An entry that was never filled reports that before the null output pointer matters.
  EXPECT_EQ(entry.GetPath(nullptr), B_ENTRY_NOT_FOUND);
}

TEST_F(QueryTest, AVolumeWithoutUserAttributesIsRefused) {
  // Declared before the query and so destroyed after it, which matters because the query still
  // goes by it after Clear.
  const FakeFileSystem no_attributes(false);
  Query query(no_attributes);
  EXPECT_EQ(query.SetVolume(StoreVolume()), B_NOT_ALLOWED);
  PushLookup(query, kTrainer, 0);
  // The refused volume was not taken over, so Fetch fails although the predicate is complete.
  EXPECT_NE(query.Fetch(), B_OK);
  Entry entry;
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  // Clear keeps the file system the query was made with.
  query.Clear();
  EXPECT_EQ(query.SetVolume(StoreVolume()), B_NOT_ALLOWED);
}

// Depends on the file system that holds the temporary directory. The tags written by the fixture
// need the same support.
TEST_F(QueryTest, TheStoreVolumeSupportsUserAttributes) {
  Query query;  // the file system as it is
  EXPECT_EQ(query.SetVolume(StoreVolume()), B_OK);
}

TEST_F(QueryTest, AVolumeOtherThanTheStoresFindsNothing) {
  const dev_t other = dev_for_path("/proc");
  // A negative result means there is no /proc here, and an equal device means it is no separate
  // volume. Either way the test would prove nothing.
  if (other < 0 || other == dev_for_path(store_.Path())) GTEST_SKIP() << "no second volume";
  // Answers yes for the other volume, so that SetVolume passes whatever that file system really
  // supports.
  const FakeFileSystem with_attributes(true);
  Query query(with_attributes);
  ASSERT_EQ(query.SetVolume(Volume(other)), B_OK);
  // This lookup finds "100" on the store's volume, so an empty result here comes from the volume
  // alone.
  PushLookup(query, kTrainer, 0);
  ASSERT_EQ(query.Fetch(), B_OK);
  Entry entry;
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
}

// SetVolume already reports the bad device. A caller that ignores this still gets a failure from
// Fetch rather than an empty result.
TEST_F(QueryTest, ADeviceThatIsNoVolumeMakesTheQueryFail) {
  Query query;
  EXPECT_NE(query.SetVolume(Volume(-1)), B_OK);
  PushLookup(query, kTrainer, 0);
  EXPECT_NE(query.Fetch(), B_OK);
}

// Fetch takes no snapshot of the matches. When it runs, "101" is at -1 and matches; by the first
// GetNextEntry "100" is at -1 and "101" at -2, so "100" is delivered and "101" is not. Code that
// ages files while it iterates has to reckon with this.
TEST_F(QueryTest, FilesTaggedAfterFetchAreSeenAsTheyAreWhenDelivered) {
  Query query;
  ASSERT_EQ(query.SetVolume(StoreVolume()), B_OK);
  PushLookup(query, kTrainer, -1);
  ASSERT_EQ(query.Fetch(), B_OK);
  // Retirement ages "100" to -1 and "101" to -2 between the start and the first entry.
  Tag(store_.PathOf("100"), {-1, std::nullopt, std::nullopt});
  Tag(store_.PathOf("101"), {-2, std::nullopt, std::nullopt});
  Entry entry;
  ASSERT_EQ(query.GetNextEntry(&entry), B_OK);
  std::string name;
  entry.GetName(&name);
  EXPECT_EQ(name, "100");
  EXPECT_EQ(query.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
}

}  // namespace
}  // namespace platform

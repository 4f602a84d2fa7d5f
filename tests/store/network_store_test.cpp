// The network store on a temporary directory: file names, permissions, aging, tagging, lookups
// and the lock that keeps lookups away from a half-entered network.
#include "store/network_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "network_text.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "store_fixture.h"
#include "stored_generation.h"

namespace {

namespace fs = std::filesystem;
using store::NetworkStore;
using store::RetireOutcome;
using store_test::kOther;
using store_test::kOwner;
using store_test::Mode;
using store_test::ReadText;
using store_test::StoreTest;
using store_test::TagAs;

// Owner strings are compared byte for byte, so this spelling owns networks of its own, and
// learning under kOwner must not age them.
constexpr const char* kOwnerOtherCase = "application/x-vnd.halvane_clavito";

// Answers no for whatever path is asked, so a store built on it takes its refusal branches even in
// a directory whose disk does keep attributes.
class NoAttributes : public platform::AttributeFileSystem {
 public:
  bool SupportsUserAttributes(const std::string&) const override { return false; }
};

TEST_F(StoreTest, DirectoryIsPrivateAndAnOpenOneIsTightened) {
  EXPECT_EQ(Mode(directory_), 0700u);
  // The directory already exists and is open to everybody here, so PrepareStore has to correct the
  // mode of an existing folder, not just create a new one with the right mode.
  ASSERT_EQ(::chmod(directory_.c_str(), 0777), 0);
  NetworkStore again(directory_);
  EXPECT_TRUE(again.PrepareStore().ok());
  EXPECT_EQ(Mode(directory_), 0700u);
  // Preparing also records the device, without which the store's queries do not start.
  EXPECT_GT(again.Device(), 0);
}

TEST_F(StoreTest, FilesOfOneSecondGetDistinctNamesAndNeverOverwriteEachOther) {
  std::string first = Write("first", 1700000000);
  std::string second = Write("second", 1700000000);
  std::string third = Write("third", 1700000000);
  // The start second alone is the first choice of name; when it is taken, a suffix counts up from
  // 1.
  EXPECT_EQ(first, directory_ + "/1700000000");
  EXPECT_EQ(second, directory_ + "/1700000000-1");
  EXPECT_EQ(third, directory_ + "/1700000000-2");
  EXPECT_EQ(ReadText(first), "first");
  EXPECT_EQ(ReadText(second), "second");
  EXPECT_EQ(ReadText(third), "third");
  for (const std::string& path : {first, second, third}) EXPECT_EQ(Mode(path), 0600u) << path;
}

TEST_F(StoreTest, AFreedSecondNameIsUsedAgain) {
  std::string first = Write("first", 42);
  std::string second = Write("second", 42);
  ASSERT_EQ(::unlink(first.c_str()), 0);
  // The name depends on what exists now, not on a running count: 42 is free again while 42-1 is
  // still in use. A file name therefore says nothing reliable about which network is newer.
  EXPECT_EQ(Write("third", 42), first);
  EXPECT_EQ(ReadText(second), "second");
}

TEST_F(StoreTest, AFailedWriteLeavesNoFile) {
  // The callback writes some bytes before it reports failure, so the store has to remove a file it
  // has already begun.
  const platform::Result<std::string> path = store_->WriteNetworkFile(
      1700000000, [](std::ostream& out) { out << "half a network"; return false; });
  ASSERT_FALSE(path.ok());
  EXPECT_EQ(path.status().message(), "cannot form the network text");
  EXPECT_TRUE(Files().empty());
}

TEST_F(StoreTest, SixNetworksOfOneOwnerKeepTheFiveNewest) {
  std::vector<std::string> paths;
  for (int n = 1; n <= 6; ++n) paths.push_back(Learn(kOwner, "net" + std::to_string(n)));

  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_EQ(Files().size(), 5u);
  // paths[n] holds net(n+1). For n = 5 that is net6 at generation 0, for n = 1 it is net2 at -4;
  // net1, in paths[0], reached -5 with the sixth entry and was removed.
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(StoredGeneration(paths[n]), n - 5) << paths[n];
    EXPECT_EQ(Lookup(kOwner, n - 5), "net" + std::to_string(n + 1));
  }
  // Both sides of the kept range are plain misses: -5 because that network is deleted on reaching
  // it, 1 because the newest network stands at 0.
  EXPECT_EQ(Lookup(kOwner, -5), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
  EXPECT_EQ(Lookup(kOwner, 1), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
}

// Jobs of one owner train side by side and end in any order: the network entered last is the
// newest, whatever second its job started at (and so whatever its file is called), also after
// the start-up repair.
TEST_F(StoreTest, TheNetworkEnteredLastIsTheNewestWhicheverJobStartedFirst) {
  // Writing and entering are separate steps: the file name comes from the job's start second, the
  // generation from the moment of EnterNetwork. The file with the higher number in its name is
  // entered first here, so ordering by name would give the wrong answer.
  const std::string startedLast = Write("started last, entered first", 1700000100);
  const std::string startedFirst = Write("started first, entered last", 1700000000);
  ASSERT_TRUE(store_->EnterNetwork(startedLast, kOwner).ok());
  ASSERT_TRUE(store_->EnterNetwork(startedFirst, kOwner).ok());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as entered" : "after the start-up repair");
    EXPECT_EQ(Lookup(kOwner, 0), "started first, entered last");
    EXPECT_EQ(Lookup(kOwner, -1), "started last, entered first");
    // Preparing a second store on the same directory runs the repair, so the next round's lookups
    // see what it left. A repair that ranked by file name would swap the two networks.
    NetworkStore restarted(directory_);
    ASSERT_TRUE(restarted.PrepareStore().ok());
  }
}

TEST_F(StoreTest, OwnersAreKeptApartAndCompareCaseSensitively) {
  std::string other = Learn(kOther, "other");
  Learn(kOwnerOtherCase, "other case");
  for (int n = 1; n <= 6; ++n) Learn(kOwner, "net" + std::to_string(n));

  EXPECT_EQ(StoredGeneration(other), 0);
  EXPECT_EQ(Lookup(kOther, 0), "other");
  EXPECT_EQ(Lookup(kOwnerOtherCase, 0), "other case");
  // A miss at -1 shows that none of the six networks of the other spelling was counted to this
  // owner.
  EXPECT_EQ(Lookup(kOwnerOtherCase, -1), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
  EXPECT_EQ(Lookup(kOwner, 0), "net6");
  EXPECT_EQ(Lookup("application/x-vnd.Never_Learned", 0),
            std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
}

TEST_F(StoreTest, FilesWithoutIdentifierZeroAreNeverFoundAgedOrRemoved) {
  // One file with identifier 1, one whose tagging stopped before the identifier.
  std::string foreign = Write("foreign");
  std::string halfTagged = Write("half tagged");
  // The last argument is the identifier. Both files carry the owner and generation 0, so only the
  // identifier, wrong in one and absent in the other, keeps them out of the lookup.
  TagAs(foreign, kOwner, 0, 1);
  TagAs(halfTagged, kOwner, 0, std::nullopt);
  EXPECT_EQ(Lookup(kOwner, 0), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);

  // Six entries would have taken either file past -4 if aging had matched it; both must still be
  // there at generation 0.
  for (int n = 1; n <= 6; ++n) Learn(kOwner, "net" + std::to_string(n));
  EXPECT_EQ(Lookup(kOwner, 0), "net6");
  for (const std::string& path : {foreign, halfTagged}) {
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(StoredGeneration(path), 0) << path;
  }
}

TEST_F(StoreTest, OnlyTheNetworkReachingMinusFiveIsRemovedLowerOnesAreAged) {
  // Files of the owner tagged below the kept generations by another program.
  struct Case {
    int32_t tagged;
    int32_t afterSixRetirements;
  };
  // The lowest value wraps around to the highest, which no retirement matches any more.
  const std::vector<Case> cases = {{-6, -12}, {-100, -106}, {INT32_MIN, INT32_MAX}};
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    paths.push_back(Write("tagged " + std::to_string(c.tagged)));
    TagAs(paths.back(), kOwner, c.tagged, 0);
  }
  // This entry and the five after it make six retirements, each lowering the odd tags by one: -6
  // becomes -12. The network entered here starts at 0 after the first retirement, and the other
  // five bring it to -5, where it is removed.
  std::string oldest = Learn(kOwner, "oldest");
  for (int n = 1; n <= 5; ++n) Learn(kOwner, "net" + std::to_string(n));

  EXPECT_FALSE(fs::exists(oldest));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].tagged);
    ASSERT_TRUE(fs::exists(paths[i]));
    EXPECT_EQ(StoredGeneration(paths[i]), cases[i].afterSixRetirements);
  }
  // The files tagged below -4 take no place among the kept five: net1 has been aged four times and
  // is still found.
  EXPECT_EQ(Lookup(kOwner, -4), "net1");
}

TEST_F(StoreTest, AVolumeThatCannotBeQueriedSkipsRetirementButStillTags) {
  Learn(kOwner, "older");
  // Never prepared: it knows no device, so its queries do not start.
  NetworkStore unknownVolume(directory_);
  platform::Result<std::string> written = unknownVolume.WriteNetworkFile(
      8, [](std::ostream& out) { return bool(out << "newer"); });
  ASSERT_TRUE(written.ok()) << written.status().message();
  const std::string path = *written;

  // Called directly because EnterNetwork does not pass this outcome on: it succeeds and tags the
  // new file with generation 0 although no aging was done.
  EXPECT_EQ(unknownVolume.RetireGenerations(kOwner, path), RetireOutcome::kNotStarted);
  const platform::Status entered = unknownVolume.EnterNetwork(path, kOwner);
  EXPECT_TRUE(entered.ok()) << entered.message();
  EXPECT_EQ(StoredGeneration(path), 0);

  // A query that cannot start has its own error, so it is not mistaken for an owner without
  // networks.
  const platform::Result<store::FoundNetwork> found = unknownVolume.FindNetworkFile(kOwner, 0);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.status().message(), protocol::ERR_FETCH_QUERY);
}

TEST_F(StoreTest, AVolumeWithoutAttributesIsNoStoreAndKeepsNoUntaggedNetwork) {
  NoAttributes noAttributes;
  NetworkStore refusing(directory_, &noAttributes);
  const platform::Status prepared = refusing.PrepareStore();
  EXPECT_EQ(prepared.code(), platform::B_NOT_ALLOWED);
  EXPECT_NE(prepared.message().find("cannot carry extended attributes"), std::string::npos)
      << prepared.message();
  // Writing the text needs no attributes and still succeeds; the refusal comes only when the file
  // is to be entered.
  platform::Result<std::string> written =
      refusing.WriteNetworkFile(7, [](std::ostream& out) { return bool(out << "n"); });
  ASSERT_TRUE(written.ok()) << written.status().message();
  const std::string path = *written;

  EXPECT_EQ(refusing.EnterNetwork(path, kOwner),
            platform::Status(platform::B_NOT_ALLOWED, protocol::ERR_SET_VOLUME));
  EXPECT_FALSE(fs::exists(path));  // an untagged network would never be found nor removed

  // The lookup fails for the same cause as the entry but reports it with an error constant of its
  // own.
  const platform::Result<store::FoundNetwork> found = refusing.FindNetworkFile(kOwner, 0);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.status().message(), protocol::ERR_QUERY_SET_VOLUME);
}

// A network cut short (a power loss before its data reached the disk) is set aside at the
// next start, and the owner's older networks move up a generation.
TEST_F(StoreTest, StartUpRepairSetsAsideAnUnreadableNetworkAndMovesTheOthersUp) {
  const struct {
    const char* what;
    bool empty;  // else cut to half
  } kCases[] = {{"cut to half", false}, {"empty", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Both cases begin with an empty directory, since the one before leaves a set-aside file
    // behind, and the new folder needs a newly prepared store.
    fs::remove_all(directory_);
    store_ = std::make_unique<NetworkStore>(directory_);
    ASSERT_TRUE(store_->PrepareStore().ok());
    std::string other = Learn(kOther, "other");
    for (int n = 1; n <= 5; ++n) Learn(kOwner, "net" + std::to_string(n));
    const platform::Result<store::FoundNetwork> found = store_->FindNetworkFile(kOwner, 0);
    const std::string newest = found.ok() ? found->path : std::string();
    ASSERT_FALSE(newest.empty());
    // Truncating keeps the file's attributes, so it still looks like the owner's generation 0. The
    // repair can only notice the damage by reading the content.
    ASSERT_EQ(::truncate(newest.c_str(), c.empty ? 0 : off_t(fs::file_size(newest) / 2)), 0);

    NetworkStore restarted(directory_);
    ASSERT_TRUE(restarted.PrepareStore().ok());
    EXPECT_FALSE(fs::exists(newest));
    const std::string folder = directory_ + "/" + NetworkStore::kSetAsideFolder;
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_TRUE(fs::exists(folder + "/" + fs::path(newest).filename().string()));
    // With net5 gone, net4 moves up to 0 and net1 to -3, which leaves -4 empty.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(Lookup(kOwner, -n), "net" + std::to_string(4 - n)) << n;
    EXPECT_EQ(Lookup(kOwner, -4), std::string("error: ") + protocol::ERR_ENTRY_NOT_FOUND);
    EXPECT_EQ(Lookup(kOther, 0), "other");
  }
}

TEST_F(StoreTest, TheSetAsideFolderKeepsOnlyItsNewestFiles) {
  const std::string folder = directory_ + "/" + NetworkStore::kSetAsideFolder;
  ASSERT_TRUE(fs::create_directory(folder));
  // Five files too many: the start trims the folder even when it has nothing new to set aside.
  const size_t kMany = NetworkStore::kSetAsideKept + 5;
  for (size_t n = 0; n < kMany; ++n) std::ofstream(folder + "/" + std::to_string(n)) << "torn";
  NetworkStore restarted(directory_);
  ASSERT_TRUE(restarted.PrepareStore().ok());
  EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
            NetworkStore::kSetAsideKept);
}

// The clock set back between two entries, then a crash while aging: the entry number, not
// the entry time, tells which network came last.
TEST_F(StoreTest, StartUpRepairOrdersByTheEntryNumberNotTheClock) {
  const std::string older = Learn(kOwner, "older");
  const std::string newer = Learn(kOwner, "newer");
  // The crash came before `older` was aged; `newer` was entered an hour "earlier".
  TagAs(older, kOwner, 0, 0);
  // UTIME_OMIT leaves the access time alone; only the modification time, which stands for the
  // entry time, is set. `older` gets a time 3600 seconds after `newer`, so the clock and the entry
  // numbers disagree.
  const timespec olderTime[2] = {{0, UTIME_OMIT}, {1700003600, 0}};
  const timespec newerTime[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), olderTime, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, newer.c_str(), newerTime, 0), 0);

  NetworkStore restarted(directory_);
  ASSERT_TRUE(restarted.PrepareStore().ok());
  EXPECT_EQ(Lookup(kOwner, 0), "newer");
  EXPECT_EQ(Lookup(kOwner, -1), "older");

  // The count goes on after the restart: a network entered now comes after both.
  store_ = std::make_unique<NetworkStore>(directory_);
  ASSERT_TRUE(store_->PrepareStore().ok());
  const std::string latest = Learn(kOwner, "latest");
  // The same crash once more with the next pair: `newer` is back at 0 beside `latest`, and the
  // swapped times again favour the wrong one. `older` was already aged to -2 and has to stay
  // there.
  TagAs(newer, kOwner, 0, 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, latest.c_str(), newerTime, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, newer.c_str(), olderTime, 0), 0);
  NetworkStore again(directory_);
  ASSERT_TRUE(again.PrepareStore().ok());
  EXPECT_EQ(Lookup(kOwner, 0), "latest");
  EXPECT_EQ(Lookup(kOwner, -1), "newer");
  EXPECT_EQ(Lookup(kOwner, -2), "older");
}

TEST_F(StoreTest, LookupsNeverFallBetweenAgingAndTagging) {
  // Generation 0 exists before a reader starts, so a miss can only mean that a lookup saw the
  // moment after aging and before the new network was tagged.
  Learn(kOwner, "net0");
  constexpr int kWriters = 4;
  constexpr int kNetworksEach = 6;
  std::atomic<bool> writing{true};
  std::atomic<int> misses{0};
  std::atomic<int> lookups{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (writing.load()) {
        const platform::Result<store::FoundNetwork> found = store_->FindNetworkFile(kOwner, 0);
        // rfind with position 0 tests only the beginning of the text. A found path whose file
        // cannot be read, or is not one of these networks, counts as a miss too.
        if (!found.ok() || ReadText(found->path).rfind("net", 0) != 0) ++misses;
        ++lookups;
      }
    });
  }
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int n = 0; n < kNetworksEach; ++n) {
        std::string text = "net" + std::to_string(w) + "." + std::to_string(n);
        // The writers all use the same second, so they also compete for file names while they
        // compete to enter.
        const platform::Result<std::string> path = store_->WriteNetworkFile(
            1700000000, [&](std::ostream& out) { return bool(out << text); });
        if (!path.ok()) {
          ++failures;
          continue;
        }
        if (!store_->EnterNetwork(*path, kOwner).ok()) ++failures;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // Cleared only after the writers are joined, so that readers keep looking for as long as
  // networks are being entered.
  writing = false;
  for (auto& reader : readers) reader.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(misses.load(), 0) << "of " << lookups.load() << " lookups";
  std::vector<std::string> files = Files();
  // One network beforehand and 4 times 6 from the writers make 25 entered, of which 20 must have
  // been aged out.
  ASSERT_EQ(files.size(), 5u);
  std::set<int32_t> generations;
  for (const std::string& path : files) {
    std::optional<int32_t> generation = StoredGeneration(path);
    ASSERT_TRUE(generation.has_value()) << path;
    generations.insert(*generation);
  }
  // A set drops duplicates, so five files with five different values prove that no two writers
  // tagged the same generation.
  EXPECT_EQ(generations, (std::set<int32_t>{0, -1, -2, -3, -4}));
}

}  // namespace

namespace {

TEST_F(StoreTest, StartUpRepairLeavesEachOwnerFiveGenerationsAndRemovesLeftovers) {
  // Left by crashes: an untagged and a half-tagged network file; duplicates and gaps.
  const std::string untagged = Write("untagged");
  const std::string halfTagged = Write("half tagged");
  TagAs(halfTagged, kOwner, 0, std::nullopt);
  // Put there by hand: a generation below the kept ones.
  const std::string tampered = Write("tampered");
  // The repair removes such a network, whereas the aging done on an entry only lowers its tag
  // further.
  TagAs(tampered, kOwner, -7, 0);
  // Of other programs: an identifier other than 0, and a file of another name.
  const std::string foreign = Write("foreign");
  TagAs(foreign, kOwner, 0, 1);
  // This file has no tags, just like `untagged`, yet it must survive: the name decides whether an
  // untagged file is a leftover of the store.
  const std::string notes = directory_ + "/notes";
  { std::ofstream(notes) << "notes"; }
  // The owner's networks, oldest first, with the generations a crash while aging left.
  const int32_t kLeft[] = {-4, -3, -3, -1, -1, 0, 0};
  std::vector<std::string> networks;
  for (int32_t generation : kLeft) {
    networks.push_back(Write("net" + std::to_string(networks.size())));
    TagAs(networks.back(), kOwner, generation, 0);
    // Entry times in the order of entering.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000 + time_t(networks.size()), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, networks.back().c_str(), times, 0), 0);
  }
  std::string other = Learn(kOther, "other");

  NetworkStore restarted(directory_);
  ASSERT_TRUE(restarted.PrepareStore().ok());
  // Seven networks compete for five places, so the two oldest go, net1 included although its tag
  // of -3 lies in the kept range.
  for (const std::string& path : {untagged, halfTagged, tampered, networks[0], networks[1]}) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const std::string& path : {foreign, notes, other}) EXPECT_TRUE(fs::exists(path)) << path;
  for (int n = 0; n < 5; ++n) {
    // Generations are dealt out anew from the newest down: net6 stays at 0, net5 goes from 0 to
    // -1, net4 from -1 to -2, net3 from -1 to -3 and net2 from -3 to -4.
    EXPECT_EQ(StoredGeneration(networks[size_t(6 - n)]), -n) << n;
    EXPECT_EQ(Lookup(kOwner, -n), "net" + std::to_string(6 - n));
  }
  EXPECT_EQ(StoredGeneration(other), 0);
}

}  // namespace

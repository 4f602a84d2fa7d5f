/*
 * Checks how a store directory is listed, and how the list is written as text and as JSON. Most
 * tests go through the fixture: AddNetwork puts small files with chosen attributes and times into
 * a temporary directory, List runs ListStore on it, and the test looks at the order, the selection
 * or the fields that come back. The format test at the end builds its entries by hand and needs no
 * disk, so its expected lines can hold fixed paths and times.
 */
#include "cli/store_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <ctime>
#include <fstream>
#include <sstream>

#include "engine/cogitron_network.h"
#include "platform/core/storage.h"
#include "store/schema.h"

namespace cli {
namespace {

// gtest builds a new fixture object for each test, so no test sees another's files; QTemporaryDir
// removes the directory when the object is destroyed.
class StoreListing : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a directory.
  void SetUp() override { ASSERT_TRUE(directory_.isValid()); }

  std::string Path(const std::string& name) const { return directory_.path().toStdString() + "/" + name; }

  // Writes a network file with the header of `layers` and, unless `tag` is false, the three
  // attributes; its modification time is `mtime` seconds since 1970.
  void AddNetwork(const std::string& name, const std::string& owner, int32_t generation,
                  time_t mtime, const std::string& header = "0\n3\n2\n2\n1\n5\n6\n",
                  int64_t identifier = 0, bool tag = true) {
    const std::string path = Path(name);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // file is opened again for its attributes.
    std::ofstream(path) << header;
    if (tag) {
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      EXPECT_EQ(platform::fs_write_attr(fd, store::ATTR_GENERATION, platform::B_INT32_TYPE, 0, &generation, 4), 4);
      // The string is stored with its ending null, hence the size plus one: 16 bytes for
      // "application/x-a".
      EXPECT_EQ(platform::fs_write_attr(fd, store::ATTR_SIGN_APP, platform::B_STRING_TYPE, 0,
                                        owner.c_str(), owner.size() + 1),
                ssize_t(owner.size() + 1));
      EXPECT_EQ(platform::fs_write_attr(fd, store::ATTR_ID, platform::B_INT64_TYPE, 0, &identifier, 8), 8);
      ::close(fd);
    }
    // The times are set last, because writing the contents sets the modification time to the
    // present. Access and modification time both get `mtime`, with no nanoseconds.
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  std::vector<ListedNetwork> List(std::optional<std::string> owner = std::nullopt) const {
    auto listed = ListStore(directory_.path().toStdString(), owner);
    if (!listed.ok()) {
      // ADD_FAILURE rather than ASSERT: gtest's fatal assertions return without a value, which a
      // function returning a vector does not allow.
      ADD_FAILURE() << listed.status().message();
      return {};
    }
    return *listed;
  }

  QTemporaryDir directory_;
};

// Owner "a" comes before "b" although it is added later. Within "a" the generation falls from 0 to
// -2 and outranks the time: 1002 is newer than 1003 and still comes after it. Time decides only
// between the two files of generation -1, so 1005 precedes 1004.
TEST_F(StoreListing, ListsTaggedNetworksByOwnerThenGenerationThenNewestFirst) {
  AddNetwork("1000", "b", -1, 1000);
  AddNetwork("1001", "b", 0, 1001);
  AddNetwork("1002", "a", -2, 1700000002);
  AddNetwork("1003", "a", 0, 1700000001);
  AddNetwork("1004", "a", -1, 1700000003);
  AddNetwork("1005", "a", -1, 1700000005);  // same generation twice: the newer first
  const std::vector<ListedNetwork> networks = List();
  std::vector<std::string> names;
  for (const ListedNetwork& network : networks) names.push_back(network.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"1003", "1005", "1004", "1002", "1001", "1000"}));
  EXPECT_EQ(networks[0].owner, "a");
  EXPECT_EQ(networks[0].generation, 0);
  EXPECT_EQ(networks[0].layers, (std::vector<int32_t>{2, 2, 1}));
  EXPECT_EQ(networks[0].path, Path("1003"));
  EXPECT_EQ(FormatUtcTime(networks[0].modifiedNanoseconds), "2023-11-14T22:13:21Z");
}

// Six entries, two of them listed when no owner is asked for: 2 has another identifier, 3 has no
// attributes, 5 is a directory, and 6 is a symbolic link that would list 1 twice if it were
// followed. Asking for an owner compares case too, which leaves out 4.
TEST_F(StoreListing, LeavesOutUntaggedFilesOtherIdentifiersAndOtherOwners) {
  AddNetwork("1", "application/x-a", 0, 100);
  AddNetwork("2", "application/x-a", 0, 100, "0\n2\n1\n1\n", /*identifier=*/1);
  AddNetwork("3", "application/x-a", 0, 100, "0\n2\n1\n1\n", 0, /*tag=*/false);
  AddNetwork("4", "application/x-A", 0, 100);
  ASSERT_EQ(::mkdir(Path("5").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(Path("1").c_str(), Path("6").c_str()), 0);
  EXPECT_EQ(List().size(), 2u);
  const std::vector<ListedNetwork> owned = List("application/x-a");
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].fileName, "1");
}

TEST_F(StoreListing, AMissingStoreIsEmpty) {
  // ListStore is called directly, not through List, because the test must tell an ok result
  // without entries from an error.
  auto listed = ListStore(Path("absent"), std::nullopt);
  ASSERT_TRUE(listed.ok()) << listed.status().message();
  EXPECT_TRUE(listed->empty());
}

TEST_F(StoreListing, ListingChangesNothing) {
  AddNetwork("1", "a", 0, 100);
  const struct stat before = [&] { struct stat s{}; ::stat(Path("1").c_str(), &s); return s; }();
  List();
  struct stat after{};
  ::stat(Path("1").c_str(), &after);
  // The change time moves with a write to the contents or the attributes, and utimensat cannot set
  // it back, so it also shows writes that the modification time would not. The access time is not
  // compared, since reading may move it.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// A network cut short (the header alone, or nothing) is listed, and marked as unreadable.
TEST_F(StoreListing, MarksTheFilesTheEngineCannotRead) {
  const int32_t sizes[] = {2, 3, 1};
  Cogitron_Network whole(0.45, 0.9, 3, sizes);
  std::ostringstream text;
  whole.Enregistrement(text);
  // Generations 0 to -3 fix the order of the list as 1, 2, 3, 4, so the checks below can go by
  // index.
  AddNetwork("1", "a", 0, 100, text.str());
  AddNetwork("2", "a", -1, 99, text.str().substr(0, text.str().size() / 2));
  AddNetwork("3", "a", -2, 98, "");
  AddNetwork("4", "a", -3, 97);  // its header alone
  const std::vector<ListedNetwork> networks = List();
  ASSERT_EQ(networks.size(), 4u);
  EXPECT_TRUE(networks[0].readable);
  for (size_t n = 1; n < 4; ++n) EXPECT_FALSE(networks[n].readable) << networks[n].fileName;
  // File 4 still holds the layer sizes in its header, so they are listed although the network is
  // unreadable.
  EXPECT_EQ(networks[3].layers, (std::vector<int32_t>{2, 2, 1}));
  const std::string report = UnreadableReport(networks);
  // rfind from position 0 can match only at the start, which makes this a test of the prefix.
  EXPECT_EQ(report.rfind("3 network files cannot be read", 0), 0u) << report;
  EXPECT_NE(report.find(Path("2") + "\n"), std::string::npos) << report;
  // Without an unreadable network the report is empty, not a count of zero.
  EXPECT_EQ(UnreadableReport({networks[0]}), "");
}

TEST(ListFormats, TextLinesAndJsonHoldTheSameFields) {
  // The 5 nanoseconds past the second must not show: both formats print whole seconds.
  ListedNetwork network{"application/x-a", -1, "1700000000", "/s/1700000000",
                        int64_t(1700000000) * 1000000000 + 5, {2, 2, 1}};
  // The quote in the owner stays as it is in the text; in the JSON it has to be escaped, or
  // parsing would not give it back. No layers at all print as "?".
  ListedNetwork unreadable{"b\"q", 0, "7", "/s/7", 0, {}};
  ListedNetwork torn{"c", 0, "8", "/s/8", 0, {17, 8, 1}, false};
  EXPECT_EQ(FormatListText({network, unreadable, torn}),
            "application/x-a\t-1\t1700000000\t2023-11-14T22:13:20Z\t2,2,1\n"
            "b\"q\t0\t7\t1970-01-01T00:00:00Z\t?\n"
            "c\t0\t8\t1970-01-01T00:00:00Z\t17,8,1\tunreadable\n");
  const QJsonArray marked = QJsonDocument::fromJson(QByteArray::fromStdString(FormatListJson({network, torn}))).array();
  ASSERT_EQ(marked.size(), 2);
  // The argument of toBool is what it returns when the key is missing or not a boolean. Each
  // default is the opposite of the expected value, so a missing key fails the test.
  EXPECT_TRUE(marked[0].toObject()["readable"].toBool(false));
  EXPECT_FALSE(marked[1].toObject()["readable"].toBool(true));
  const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromStdString(FormatListJson({network, unreadable}))).array();
  ASSERT_EQ(array.size(), 2);
  const QJsonObject first = array[0].toObject();
  EXPECT_EQ(first["owner"].toString().toStdString(), "application/x-a");
  EXPECT_EQ(first["generation"].toInt(), -1);
  EXPECT_EQ(first["file"].toString().toStdString(), "1700000000");
  EXPECT_EQ(first["path"].toString().toStdString(), "/s/1700000000");
  EXPECT_EQ(first["modified"].toString().toStdString(), "2023-11-14T22:13:20Z");
  EXPECT_EQ(first["layers"].toArray(), (QJsonArray{2, 2, 1}));
  EXPECT_EQ(array[1].toObject()["owner"].toString().toStdString(), "b\"q");
  EXPECT_TRUE(array[1].toObject()["layers"].toArray().isEmpty());
}

}  // namespace
}  // namespace cli

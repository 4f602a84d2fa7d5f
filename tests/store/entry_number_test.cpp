// The entry number ("COGITRON:EntryNumber") orders an owner's networks after a crash. Only a
// value the store could have written is believed: a forged one neither wraps the count nor
// makes an older network win generation 0, and files that are no networks do not count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/core/storage.h"
#include "store/network_store.h"
#include "store/schema.h"
#include "store/store_scan.h"
#include "store_fixture.h"
#include "stored_generation.h"

namespace {

using store::LARGEST_ENTRY_NUMBER;
using store::NetworkStore;
using store_test::kOwner;
using store_test::TagAs;

void SetEntryNumber(const std::string& path, int64_t number) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  EXPECT_EQ(platform::fs_write_attr(fd, store::ATTR_ENTRY_NUMBER, store::ATTR_ENTRY_NUMBER_TYPE,
                                    0, &number, sizeof number),
            ssize_t(sizeof number));
  ::close(fd);
}

class EntryNumberTest : public store_test::StoreTest {
 protected:
  void Restart() {
    store_ = std::make_unique<NetworkStore>(directory_);
    ASSERT_TRUE(store_->PrepareStore().ok());
  }
};

TEST_F(EntryNumberTest, OnlyNumbersTheStoreCouldHaveWrittenAndNoOtherNetworkCarriesAreRead) {
  const struct {
    const char* name;
    int64_t stored;
    std::optional<int64_t> read;
  } kCases[] = {
      {"zero", 0, 0},
      {"largest", LARGEST_ENTRY_NUMBER, LARGEST_ENTRY_NUMBER},
      {"past the largest", LARGEST_ENTRY_NUMBER + 1, std::nullopt},
      {"highest int64", INT64_MAX, std::nullopt},
      {"negative", -1, std::nullopt},
      {"lowest int64", INT64_MIN, std::nullopt},
      {"shared once", 7, std::nullopt},
      {"shared twice", 7, std::nullopt},
  };
  std::map<std::string, std::string> names;  // file name -> case
  for (const auto& c : kCases) {
    const std::string path = Write(c.name);
    TagAs(path, kOwner, -1, 0);
    SetEntryNumber(path, c.stored);
    names[path.substr(path.rfind('/') + 1)] = c.name;
  }
  // A file that is no network does not share its number with one.
  const std::string notes = directory_ + "/notes";
  { std::ofstream(notes) << "notes"; }
  SetEntryNumber(notes, 0);

  platform::Result<std::vector<store::ScannedFile>> scanned =
      store::ScanStoreDirectory(directory_);
  ASSERT_TRUE(scanned.ok()) << scanned.status().message();
  for (const store::ScannedFile& file : *scanned) {
    if (file.name == "notes") continue;
    for (const auto& c : kCases) {
      if (names[file.name] == c.name) {
        EXPECT_EQ(file.entry_number, c.read) << c.name;
      }
    }
  }
}

// A forged INT64_MAX, on a network or on a file that is none, used to make the count overflow:
// new networks got INT64_MIN, shared it after a restart, and the forged one won after a crash.
TEST_F(EntryNumberTest, AForgedNumberNeitherWrapsTheCountNorWinsAfterACrash) {
  for (const bool onNetwork : {true, false}) {
    SCOPED_TRACE(onNetwork ? "on a network" : "on a file that is no network");
    std::filesystem::remove_all(directory_);
    Restart();
    const std::string forged = Learn(kOwner, "forged");
    const std::string notes = directory_ + "/notes";
    { std::ofstream(notes) << "notes"; }
    SetEntryNumber(onNetwork ? forged : notes, INT64_MAX);

    Restart();
    const std::string after = Learn(kOwner, "after the forgery");
    Restart();
    const std::string latest = Learn(kOwner, "latest");
    const std::optional<int64_t> afterNumber = StoredEntryNumber(after);
    const std::optional<int64_t> latestNumber = StoredEntryNumber(latest);
    ASSERT_TRUE(afterNumber && latestNumber);
    EXPECT_GE(*afterNumber, 1);
    EXPECT_GT(*latestNumber, *afterNumber);
    EXPECT_LE(*latestNumber, LARGEST_ENTRY_NUMBER);

    // A crash left the forged network at generation 0 beside the latest.
    TagAs(forged, kOwner, 0, 0);
    Restart();
    EXPECT_EQ(Lookup(kOwner, 0), "latest");
  }
}

// A count that reached the largest number stays there; the networks then share it and their
// entry times order them.
TEST_F(EntryNumberTest, TheCountStopsAtTheLargestNumber) {
  SetEntryNumber(Learn(kOwner, "largest"), LARGEST_ENTRY_NUMBER);
  Restart();
  EXPECT_EQ(StoredEntryNumber(Learn(kOwner, "next")), LARGEST_ENTRY_NUMBER);
  EXPECT_EQ(StoredEntryNumber(Learn(kOwner, "after")), LARGEST_ENTRY_NUMBER);
  Restart();
  EXPECT_EQ(Lookup(kOwner, 0), "after");
}

}  // namespace

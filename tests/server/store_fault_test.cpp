// The store on a disk that fails: a full disk, a failing fsync, a failing setxattr, and a
// crash after any step of entering a network. Whatever fails, no stored network is lost or
// mis-tagged, and after the next start (the repair) each owner has generations 0 to -4.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/faulty_files.h"
#include "tests/platform/temporary_store.h"
#include "tests/store/network_text.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "server/learn_process.h"
#include "store/network_store.h"
#include "tests/store/file_flag.h"

namespace {

namespace fs = std::filesystem;
using platform::status_t;
using store::NetworkStore;
using platform_test::Calls;
using platform_test::FaultyFiles;

constexpr const char* kOwner = "application/x-vnd.Halvane_Clavito";
constexpr const char* kOther = "application/x-vnd.Be-Scribio";

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return store_test::MarkerOf(text.str());
}

class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = root_.PathOf("cogitron");
  }

  // A fresh store holding net1 .. net5 of the owner (net5 newest) and one network of another.
  void FillStore() {
    fs::remove_all(directory_);
    NetworkStore store(directory_);
    ASSERT_TRUE(store.PrepareStore().ok());
    ASSERT_EQ(Learn(store, kOther, "other"), "");
    for (int n = 1; n <= 5; ++n) ASSERT_EQ(Learn(store, kOwner, "net" + std::to_string(n)), "");
  }

  // Stores a learned network marked `text` as a learning job does; what its owner is told:
  // "" for 'leok', else the text of the 'boko'.
  static std::string Learn(NetworkStore& store, const char* owner, const std::string& text) {
    const std::string network = store_test::NetworkText(text);
    return server::StoreLearnedNetwork(
               store, 1700000000, [&](std::ostream& out) { return bool(out << network); }, owner)
        .message();
  }

  // The texts of the owner's generations 0, -1, ... as lookups find them, "-" for a miss.
  static std::vector<std::string> Generations(const NetworkStore& store, const char* owner) {
    std::vector<std::string> texts;
    for (int32_t generation = 0; generation >= store::OLDEST_GENERATION; --generation) {
      const platform::Result<store::FoundNetwork> found = store.FindNetworkFile(owner, generation);
      texts.push_back(found.ok() ? ReadText(found->path) : "-");
    }
    return texts;
  }

  size_t FileCount() const {
    return size_t(std::distance(fs::directory_iterator(directory_), fs::directory_iterator()));
  }

  platform_test::TemporaryStore root_;  // removed with everything in it
  std::string directory_;
};

const std::vector<std::string> kBefore = {"net5", "net4", "net3", "net2", "net1"};
const std::vector<std::string> kAfter = {"net6", "net5", "net4", "net3", "net2"};

TEST_F(StoreFaultTest, NoStoredNetworkIsLostOrMisTaggedWhateverFails) {
  const struct {
    const char* what;
    Calls calls;
    bool crash;
    // What the owner may be told when the network was not stored.
    std::vector<const char*> refusals;
  } kFaults[] = {
      {"full disk", Calls::kWrite, false, {protocol::ERR_NETWORK_NOT_WRITTEN}},
      {"failing fsync", Calls::kSync, false,
       {protocol::ERR_NETWORK_NOT_WRITTEN, protocol::ERR_NETWORK_NOT_STORED}},
      {"failing setxattr", Calls::kAttribute, false, {protocol::ERR_NETWORK_NOT_STORED}},
      {"failing open (an immutable or read-only file)", Calls::kOpen, false,
       {protocol::ERR_NETWORK_NOT_STORED}},
      {"any call failing", Calls::kAny, false,
       {protocol::ERR_NETWORK_NOT_WRITTEN, protocol::ERR_NETWORK_NOT_STORED}},
      {"crash after any step", Calls::kAny, true, {}},
  };
  for (const auto& fault : kFaults) {
    // The n-th call fails, for every n until entering needs fewer calls than that.
    for (int failing = 1;; ++failing) {
      SCOPED_TRACE(std::string(fault.what) + ", call " + std::to_string(failing));
      FillStore();
      FaultyFiles files(fault.calls, failing, fault.crash);
      NetworkStore faulty(directory_, nullptr, &files);
      ASSERT_TRUE(faulty.PrepareStore().ok());
      files.Arm();
      const std::string refusal = Learn(faulty, kOwner, "net6");
      const bool learned = refusal.empty();
      if (!files.Struck()) {
        EXPECT_TRUE(learned) << refusal;
        break;
      }
      if (!fault.crash) {
        // A failure the job sees changes nothing at once and is told; a success is whole.
        EXPECT_EQ(Generations(faulty, kOwner), learned ? kAfter : kBefore);
        if (!learned) {
          EXPECT_NE(std::find_if(fault.refusals.begin(), fault.refusals.end(),
                                 [&](const char* text) { return refusal == text; }),
                    fault.refusals.end())
              << refusal;
        }
        // The new file does not stay untagged (unless the failing call was its removal).
        if (!learned && fault.calls != Calls::kAny) {
          EXPECT_EQ(FileCount(), 6u);
        }
      }

      // The next start repairs what is left.
      NetworkStore restarted(directory_);
      ASSERT_TRUE(restarted.PrepareStore().ok());
      const std::vector<std::string> after = Generations(restarted, kOwner);
      if (learned || fault.crash) {
        // A crash may come after the new network entered, before the answer went.
        EXPECT_TRUE(after == kAfter || (!learned && after == kBefore)) << after[0];
      } else {
        EXPECT_EQ(after, kBefore);
      }
      EXPECT_EQ(Generations(restarted, kOther)[0], "other");
      EXPECT_EQ(FileCount(), 6u);
      ASSERT_LT(failing, 100) << "entering never ends";
    }
  }
}

// A store whose directory refuses an attribute is no store: the server will not start on it,
// and says why: a file system without attributes, or a directory it may not change.
TEST_F(StoreFaultTest, AStoreThatRefusesAttributesIsNotPreparedAndSaysWhy) {
  const struct {
    status_t refusal;
    std::string said;
  } kCases[] = {
      {platform::B_UNSUPPORTED, "cannot carry extended attributes"},
      {platform::B_NOT_ALLOWED, "permission denied on the store directory " + directory_},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.said);
    FaultyFiles files(Calls::kAttribute, 1, false, c.refusal);
    files.Arm();
    NetworkStore store(directory_, nullptr, &files);
    const platform::Status prepared = store.PrepareStore();
    EXPECT_EQ(prepared.code(), platform::B_NOT_ALLOWED);
    EXPECT_TRUE(files.Struck());
    EXPECT_NE(prepared.message().find(c.said), std::string::npos) << prepared.message();
  }
}

// A store directory made immutable or append-only (chattr +i, +a) keeps attributes but takes
// none: the reason given is the permission, with the directory's path, not the file system.
TEST_F(StoreFaultTest, AStoreDirectoryThatMayNotChangeIsBlamedForIt) {
  for (const auto& c : store_test::kUnchangeableFlags) {
    SCOPED_TRACE(c.what);
    fs::remove_all(directory_);
    ASSERT_TRUE(NetworkStore(directory_).MakeStoreDirectory().ok());
    const store_test::FileFlag flag(directory_, c.flag);
    if (!flag.Set()) GTEST_SKIP() << "cannot make a folder " << c.what << " here";
    NetworkStore store(directory_);
    // The server probes before it takes its name, and prepares the store after.
    for (const platform::Status& status : {store.ProbeAttributes(), store.PrepareStore()}) {
      EXPECT_EQ(status.code(), platform::B_NOT_ALLOWED);
      EXPECT_NE(status.message().find("permission denied on the store directory " + directory_),
                std::string::npos)
          << status.message();
      EXPECT_EQ(status.message().find("ramfs"), std::string::npos) << status.message();
    }
  }
}

// An older network that cannot be aged (immutable, append-only; the one that would go past
// -4 as well) used to be skipped: the learn was reported stored with two networks at
// generation 0. The entry is undone and the owner told "not stored".
TEST_F(StoreFaultTest, AnOlderNetworkThatCannotBeAgedUndoesTheEntry) {
  const struct {
    const char* what;
    int32_t generation;
    int flag;
  } kCases[] = {
      {"immutable", -2, FS_IMMUTABLE_FL},
      {"append-only", -2, FS_APPEND_FL},
      {"immutable, the oldest", -4, FS_IMMUTABLE_FL},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FillStore();
    NetworkStore store(directory_);
    ASSERT_TRUE(store.PrepareStore().ok());
    std::string path;
    {
      const platform::Result<store::FoundNetwork> found = store.FindNetworkFile(kOwner, c.generation);
      ASSERT_TRUE(found.ok());
      path = found->path;
    }
    {
      const store_test::FileFlag flag(path, c.flag);
      if (!flag.Set()) GTEST_SKIP() << "cannot make a file " << c.what << " here";
      EXPECT_EQ(Learn(store, kOwner, "net6"), protocol::ERR_NETWORK_NOT_STORED);
      EXPECT_EQ(Generations(store, kOwner), kBefore);
      EXPECT_EQ(FileCount(), 6u);
    }
    NetworkStore restarted(directory_);
    ASSERT_TRUE(restarted.PrepareStore().ok());
    EXPECT_EQ(Generations(restarted, kOwner), kBefore);
    EXPECT_EQ(Learn(restarted, kOwner, "net6"), "");
    EXPECT_EQ(Generations(restarted, kOwner), kAfter);
  }
}

// A write to a full disk fails as B_DEVICE_FULL (tests/platform/files_test.cpp), and the
// store's reason for a failed network file says so in the system's words.
TEST_F(StoreFaultTest, AFullDiskIsReportedInTheSystemsWords) {
  FaultyFiles files(Calls::kWrite, 1, false, platform::B_DEVICE_FULL);
  NetworkStore store(directory_, nullptr, &files);
  ASSERT_TRUE(store.PrepareStore().ok());
  files.Arm();
  const platform::Result<std::string> written =
      store.WriteNetworkFile(1700000000, [](std::ostream& out) { return bool(out << "n"); });
  ASSERT_FALSE(written.ok());
  const std::string error = written.status().message();
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  EXPECT_EQ(FileCount(), 0u);
}

}  // namespace

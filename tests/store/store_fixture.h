#pragma once
// The store on a temporary directory, for the store's tests: a fixture that writes, enters and
// looks up networks, and the helpers that tag files as other programs (or a crash) leave them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "network_text.h"
#include "platform/core/storage.h"
#include "store/network_store.h"
#include "store/schema.h"
#include "tests/platform/temporary_store.h"

namespace store_test {

inline constexpr const char* kOwner = "application/x-vnd.Halvane_Clavito";
inline constexpr const char* kOther = "application/x-vnd.Be-Scribio";

// Tags `path` as another program sharing the attributes might: generation, owner, and the
// identifier when one is given.
inline void TagAs(const std::string& path, const char* owner, int32_t generation,
                  std::optional<int64_t> id) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0,
                          &generation, sizeof generation);
  platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0, owner,
                          std::strlen(owner) + 1);
  if (id) platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &*id, sizeof *id);
  ::close(fd);
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return MarkerOf(text.str());
}

inline mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = root_.PathOf("data/cogitron");
    store_ = std::make_unique<store::NetworkStore>(directory_);
    ASSERT_TRUE(store_->PrepareStore().ok());
  }

  // Writes a network file marked `text` (NetworkText), for a job started at `second`.
  std::string Write(const std::string& text, int64_t second = 1700000000) {
    const std::string network = NetworkText(text);
    platform::Result<std::string> path = store_->WriteNetworkFile(
        second, [&](std::ostream& out) { return bool(out << network); });
    EXPECT_TRUE(path.ok()) << path.status().message();
    return path.ok() ? *path : std::string();
  }

  // Writes and enters a network of `owner` marked `text`.
  std::string Learn(const std::string& owner, const std::string& text) {
    std::string path = Write(text);
    const platform::Status entered = store_->EnterNetwork(path, owner);
    EXPECT_TRUE(entered.ok()) << entered.message();
    return path;
  }

  // The text of the owner's network of `generation`, or the lookup's error text.
  std::string Lookup(const std::string& owner, int32_t generation) {
    const platform::Result<store::FoundNetwork> found = store_->FindNetworkFile(owner, generation);
    return found.ok() ? ReadText(found->path) : "error: " + found.status().message();
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      files.push_back(entry.path());
    }
    return files;
  }

  platform_test::TemporaryStore root_;  // removed with everything in it
  std::string directory_;
  std::unique_ptr<store::NetworkStore> store_;
};

}  // namespace store_test

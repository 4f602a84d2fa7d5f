// The system's Files: the failures it reports and the replacing rename of a durable write.
#include "platform/core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "temporary_store.h"

namespace platform {
namespace {

using platform_test::TemporaryStore;

std::string ContentOf(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A write to a full disk (/dev/full is always full) fails as B_DEVICE_FULL.
TEST(SystemFiles, AWriteToAFullDiskIsDeviceFull) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  const char bytes[] = "a network";
  EXPECT_EQ(SystemFiles().Write(full, bytes, sizeof bytes), B_DEVICE_FULL);
  ::close(full);
}

// Replace takes the place of the file it names (a durable write's last step), where Rename
// refuses to.
TEST(SystemFiles, ReplaceTakesTheNamesPlaceWhereRenameRefuses) {
  TemporaryStore folder;
  const std::string old_file = folder.PathOf("settings");
  const std::string new_file = folder.PathOf(".settings.new");
  std::ofstream(old_file) << "old";
  std::ofstream(new_file) << "new";
  const int directory = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(SystemFiles().Rename(directory, ".settings.new", directory, "settings"), B_FILE_EXISTS);
  ::close(directory);
  EXPECT_EQ(ContentOf(old_file), "old");

  EXPECT_EQ(SystemFiles().Replace(new_file, old_file), B_OK);
  EXPECT_EQ(ContentOf(old_file), "new");
  EXPECT_EQ(::access(new_file.c_str(), F_OK), -1);
  EXPECT_EQ(SystemFiles().Replace(new_file, old_file), B_ENTRY_NOT_FOUND);
}

}  // namespace
}  // namespace platform

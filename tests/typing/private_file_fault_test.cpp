// Private files on a disk that fails: a full disk, a failing fsync, and a crash between the
// write of the new content and its rename over the old file. Whatever fails, the write says
// so, the old file stays whole, and only a crash leaves its temporary file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/platform/faulty_files.h"
#include "tests/platform/temporary_store.h"
#include "tests/platform/result_testing.h"
#include "tests/typing/sample_profile.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/profile_text.h"

namespace {

namespace fs = std::filesystem;
using platform_test::WriteFault;

std::string ContentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number of entries in `folder`.
std::size_t EntryCount(const std::string& folder) {
  return std::size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A writer of one private file: writes version `n` (1 or 2) through `files`; `text(n)` is what
// the file then holds.
struct Writer {
  const char* name;
  std::function<platform::Status(const std::string& path, int n, const platform::Files& files)> write;
  std::function<std::string(int n)> text;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

const Writer kWriters[] = {
    {"APrivateFile",
     [](const std::string& path, int n, const platform::Files& files) {
       return recognition::WritePrivateFile(path, "version " + std::to_string(n) + "\n", files);
     },
     [](int n) { return "version " + std::to_string(n) + "\n"; }},
    {"AProfile",
     [](const std::string& path, int n, const platform::Files& files) {
       return recognition::SaveProfile(path, sample_profile::SampleProfile(80000 + n), files);
     },
     [](int n) { return recognition::ProfileText(sample_profile::SampleProfile(80000 + n)); }},
};

class PrivateFileFault
    : public ::testing::TestWithParam<std::tuple<Writer, WriteFault>> {};

TEST_P(PrivateFileFault, TheOldFileStaysWhole) {
  const auto& [writer, fault] = GetParam();
  platform_test::TemporaryStore root;
  const std::string folder = root.PathOf("clavito");
  const std::string path = folder + "/alice.profile";
  ASSERT_OK(writer.write(path, 1, platform::SystemFiles()));

  const platform_test::FaultyFiles files = fault.Files();
  const platform::Status failed = writer.write(path, 2, files);
  EXPECT_TRUE(files.Struck());
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.code(), fault.failure);
  if (fault.failure == platform::B_DEVICE_FULL) {
    EXPECT_NE(failed.message().find(std::strerror(ENOSPC)), std::string::npos) << failed.message();
  }
  EXPECT_EQ(ContentOf(path), writer.text(1));
  // A failure the writer lives through removes its temporary file; a crash leaves it.
  EXPECT_EQ(EntryCount(folder), fault.crash ? 2u : 1u);

  // The next start writes as ever.
  ASSERT_OK(writer.write(path, 2, platform::SystemFiles()));
  EXPECT_EQ(ContentOf(path), writer.text(2));
}

INSTANTIATE_TEST_SUITE_P(
    WritersAndFaults, PrivateFileFault,
    ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(platform_test::kWriteFaults)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "On" + std::get<1>(info.param).name;
    });

}  // namespace

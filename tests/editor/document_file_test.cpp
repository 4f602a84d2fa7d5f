// Reading and writing documents: bytes as they are, links followed, and a save that fails
// leaves the old file whole.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/document_file.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Exercises reading, link resolution and saving on real files in a temporary folder, and checks
// the disk through plain streams rather than through the code under test. The failing saves share
// one test body: arrange the failure, save, undo it, then check. The undo has to come before the
// checks, since a moved folder or a lowered file size limit would disturb them. A disk that is
// really full has a test of its own, because it must mount and unmount a file system.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened adds no characters, so a missing file reads as "", like an empty
  // one.
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the bytes can be read back at
  // once.
  std::ofstream(path, std::ios::binary) << text;
}

class DocumentFileTest : public ::testing::Test {
 protected:
  fs::path Dir() const { return fs::path(dir_.path().toStdString()); }
  QTemporaryDir dir_;
};

TEST_F(DocumentFileTest, ReadsBytesAsTheyAreAndFailsOnWhatIsNoReadableFile) {
  // The length is given because the text holds a NUL: without it the string would end after the 4
  // bytes of "caf\xe9".
  const std::string bytes("caf\xe9\0line\r\n", 11);
  Write(Dir() / "doc", bytes);
  std::string read = "untouched";
  ASSERT_EQ(ReadDocument((Dir() / "doc").string(), &read), platform::B_OK);
  EXPECT_EQ(read, bytes);

  read = "untouched";
  EXPECT_NE(ReadDocument((Dir() / "missing").string(), &read), platform::B_OK);
  EXPECT_NE(ReadDocument(Dir().string(), &read), platform::B_OK);  // a folder
  EXPECT_EQ(read, "untouched");
}

TEST_F(DocumentFileTest, ALinkResolvesToItsTarget) {
  fs::create_directory(Dir() / "real");
  Write(Dir() / "real" / "target.txt", "x");
  fs::create_symlink(Dir() / "real" / "target.txt", Dir() / "link.txt");
  // The expected path is made canonical too, as the temporary folder may itself be reached through
  // a link.
  EXPECT_EQ(ResolveDocumentPath((Dir() / "link.txt").string()),
            fs::canonical(Dir() / "real" / "target.txt").string());
  EXPECT_EQ(ResolveDocumentPath((Dir() / "nothing").string()), "");
}

TEST_F(DocumentFileTest, ASaveReplacesTheFileKeepingItsPermissionBitsAndLeavesNoTemporaryFile) {
  Write(Dir() / "doc", "old");
  // 0640 differs from the 0644 that a newly created file gets under the common umask 022, so lost
  // permission bits would show.
  ASSERT_EQ(::chmod((Dir() / "doc").c_str(), 0640), 0);
  const SaveResult saved = WriteDocument((Dir() / "doc").string(), "new text");
  ASSERT_TRUE(saved.ok()) << saved.reason;
  EXPECT_EQ(Read(Dir() / "doc"), "new text");
  EXPECT_EQ(fs::status(Dir() / "doc").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // One entry is the document itself; a temporary file left behind would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

// Ways a save fails; each leaves the old file as it was and says why.
struct Failure {
  const char* name;
  // Makes the save of `path` fail; false when it cannot here (the case is then skipped).
  std::function<bool(const fs::path& path)> arrange;
  // Also called when `arrange` returned false, so it must cope with a failure that was only partly
  // set up.
  std::function<void(const fs::path& path)> undo;
  std::string reason;  // what the reason says
};

class FailingSaveTest : public DocumentFileTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailingSaveTest, LeavesTheOldFileIntactAndGivesTheSystemsReason) {
  const fs::path path = Dir() / "sub" / "doc";
  fs::create_directory(path.parent_path());
  Write(path, "the old document");
  if (!GetParam().arrange(path)) {
    GetParam().undo(path);
    GTEST_SKIP() << "cannot make this save fail here";
  }
  // 200000 bytes is well past the 65536 byte limit of the DiskFull case, so that save breaks off
  // part way.
  const SaveResult saved = WriteDocument(path.string(), std::string(200000, 'n'));
  GetParam().undo(path);
  EXPECT_FALSE(saved.ok());
  EXPECT_NE(saved.reason.find(GetParam().reason), std::string::npos) << saved.reason;
  EXPECT_EQ(Read(path), "the old document");
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// A disk that fills up part way through the save: a 64 KiB file system of its own (where
// this process may mount one).
TEST_F(DocumentFileTest, ASaveToAFullDiskFailsWithTheSystemsReason) {
  const fs::path small = Dir() / "small";
  fs::create_directory(small);
  // Mounting needs privileges that an ordinary user lacks, hence a skip and not a failure.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  Write(small / "doc", "the old document");
  const SaveResult saved = WriteDocument((small / "doc").string(), std::string(200000, 'n'));
  // Read before the unmount, which takes the file system's contents with it; the checks wait until
  // it is gone.
  const std::string old = Read(small / "doc");
  const auto files = std::distance(fs::directory_iterator(small), fs::directory_iterator());
  ::umount(small.c_str());
  EXPECT_FALSE(saved.ok());
  EXPECT_EQ(saved.reason, std::strerror(ENOSPC));
  EXPECT_EQ(old, "the old document");
  EXPECT_EQ(files, 1);
}

// Carries the original limit from the DiskFull case's `arrange` to its `undo`, which are separate
// lambdas.
rlimit saved_limit;

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingSaveTest,
    ::testing::Values(
        Failure{"ReadOnlyFolder",
                [](const fs::path& path) {
                  ::chmod(path.parent_path().c_str(), 0555);
                  // Root may write in spite of mode 0555; `access` then returns 0 and the case is
                  // skipped.
                  return ::access(path.parent_path().c_str(), W_OK) != 0;  // not as root
                },
                [](const fs::path& path) { ::chmod(path.parent_path().c_str(), 0755); },
                std::strerror(EACCES)},
        // A full disk, as far as this process is concerned: writes past 64 KiB fail.
        Failure{"DiskFull",
                [](const fs::path&) {
                  // Writing past the limit raises SIGXFSZ, which by default ends the process;
                  // ignored, it lets the write fail with EFBIG.
                  std::signal(SIGXFSZ, SIG_IGN);
                  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
                  rlimit small = saved_limit;
                  // Only the soft limit is lowered: without privileges a lowered hard limit could
                  // not be raised again by `undo`.
                  small.rlim_cur = 65536;
                  return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
                },
                [](const fs::path&) { ::setrlimit(RLIMIT_FSIZE, &saved_limit); },
                std::strerror(EFBIG)},
        Failure{"FolderGone",
                [](const fs::path& path) {
                  // The document moves along with its folder, so `undo` must bring both back
                  // before the old text can be read.
                  fs::rename(path.parent_path(), path.parent_path().string() + ".moved");
                  return true;
                },
                [](const fs::path& path) {
                  fs::rename(path.parent_path().string() + ".moved", path.parent_path());
                },
                "does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor

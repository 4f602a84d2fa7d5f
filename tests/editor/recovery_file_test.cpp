// Recovery files: the text read back as written, damage of every kind refused, and the folder
// with its private files, the leftovers of a run, damage set aside and a full disk.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editor/recovery_folder.h"
#include "platform/bus/session_lock_watch.h"
#include "typing/recognition/private_file.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// A document chosen to be awkward to store: the path and title hold a space and a percent sign,
// and the contents hold a NUL, a byte that is not valid UTF-8 and a line that looks like a header
// line of the recovery file itself.
RecoveredDocument Sample() {
  RecoveredDocument document;
  document.path = "/home/ann/my notes%1.txt";
  document.title = "my notes%1.txt";
  document.changed_ms = 1767225600123;
  document.on_disk = DiskVersion{42, 1767225500123456789, std::string(32, '\xab')};
  // The length is given because the text holds a NUL, at which a plain C string would end. The
  // three lines take 9, 14 and 8 bytes, 31 in all, and the damage table below looks for this
  // number as "bytes 31".
  document.bytes = std::string("line one\nbytes \0 and \xff\nbytes 3\n", 31);
  return document;
}

void ExpectSame(const RecoveredDocument& a, const RecoveredDocument& b) {
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.changed_ms, b.changed_ms);
  // Both must have a disk version or both must lack one. The assertion leaves this helper before a
  // missing version could be dereferenced below, but the calling test goes on.
  ASSERT_EQ(a.on_disk.has_value(), b.on_disk.has_value());
  if (a.on_disk) {
    EXPECT_EQ(a.on_disk->size, b.on_disk->size);
    EXPECT_EQ(a.on_disk->modified_ns, b.on_disk->modified_ns);
    EXPECT_EQ(a.on_disk->sha256, b.on_disk->sha256);
  }
  EXPECT_EQ(a.bytes, b.bytes);
}

TEST(RecoveryFileTest, ReadsBackWhatWasWritten) {
  // The other extreme: no path, no disk version and no contents, as for a document never saved.
  RecoveredDocument untitled;
  untitled.title = "Untitled 3";
  untitled.changed_ms = 5;
  for (const RecoveredDocument& document : {Sample(), untitled}) {
    const platform::Result<RecoveredDocument> read = ParseRecoveryText(RecoveryText(document));
    ASSERT_TRUE(read.ok()) << read.status().message();
    ExpectSame(*read, document);
  }
}

TEST(RecoveryFileTest, DamageIsRefused) {
  const std::string good = RecoveryText(Sample());
  // Changes only the first match in the good text. The searched text must occur there: otherwise
  // find gives npos and std::string::replace throws out_of_range.
  const auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each row spoils one thing in a text that otherwise parses. The percent sign of the path is
  // written as %25, so "%1" reads "%251"; "%31" would decode to a plain "1", which the writer does
  // not escape. The length must match exactly: with 31 bytes following, 30 and 32 are both
  // refused, and so is 31 once the last byte is cut off.
  const struct {
    const char* what;
    std::string text;
  } table[] = {
      {"empty", ""},
      {"another first line", replace("scribio recovery 1", "scribio recovery 2")},
      {"a relative path", replace("path /home", "path home")},
      {"a path not encoded as written", replace("%251", "%31")},
      {"no title line", replace("title ", "name ")},
      {"a signed time", replace("changed 1767", "changed +1767")},
      {"a short hash", replace("abab", "ab")},
      {"a length one short", replace("bytes 31", "bytes 30")},
      {"a length one long", replace("bytes 31", "bytes 32")},
      {"a length with a leading zero", replace("bytes 31", "bytes 031")},
      {"cut short", good.substr(0, good.size() - 1)},
      {"cut in the header", good.substr(0, 40)},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    const platform::Result<RecoveredDocument> read = ParseRecoveryText(row.text);
    EXPECT_FALSE(read.ok());
    if (!read.ok()) {
      EXPECT_EQ(read.status().code(), platform::B_BAD_DATA);
    }
  }
}

class RecoveryFolderTest : public ::testing::Test {
 protected:
  // Several levels below the temporary folder, none of which exist when a test starts, so the
  // first write has to create them.
  std::string Folder() const { return dir_.path().toStdString() + "/state/scribio/recovery"; }
  // Gives the permission bits without the file type, and those of a link itself, not of its
  // target. A missing file gives 0, which matches no expected mode.
  static mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  QTemporaryDir dir_;
};

TEST_F(RecoveryFolderTest, PrivateFilesThatAnotherRunFinds) {
  RecoveryFolder run(Folder());
  const std::string first = run.NewName();
  const std::string second = run.NewName();
  EXPECT_NE(first, second);
  ASSERT_TRUE(run.Write(first, Sample()).ok());
  ASSERT_TRUE(run.Write(second, Sample()).ok());
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(run.PathOf(first)), 0600u);
  run.Remove(second);

  // A second object on the same folder stands for the next start of the editor. Its new names must
  // avoid the files already there, or its first write would replace a leftover before it was
  // offered.
  RecoveryFolder next(Folder());
  EXPECT_NE(next.NewName(), first);
  const std::vector<RecoveryFolder::Leftover> leftovers = next.Leftovers();
  ASSERT_EQ(leftovers.size(), 1u);
  EXPECT_EQ(leftovers[0].name, first);
  ASSERT_TRUE(leftovers[0].document.ok());
  ExpectSame(*leftovers[0].document, Sample());
  // A folder that was never created counts as having no leftovers; it is not an error.
  EXPECT_TRUE(RecoveryFolder(dir_.path().toStdString() + "/none").Leftovers().empty());
}

TEST_F(RecoveryFolderTest, DamageIsReportedAndSetAsideNeverOpened) {
  RecoveryFolder run(Folder());
  const std::string name = run.NewName();
  ASSERT_TRUE(run.Write(name, Sample()).ok());
  {
    std::ofstream(run.PathOf(name), std::ios::app) << "one byte too many";
  }
  // Reading through this link would never end, so it has to be reported as damage without its
  // target being read to the end.
  fs::create_symlink("/dev/zero", run.PathOf("link.recovery"));
  const std::vector<RecoveryFolder::Leftover> leftovers = run.Leftovers();
  ASSERT_EQ(leftovers.size(), 2u);
  for (const RecoveryFolder::Leftover& leftover : leftovers) {
    SCOPED_TRACE(leftover.name);
    ASSERT_FALSE(leftover.document.ok());
    EXPECT_NE(leftover.document.status().message().find(run.PathOf(leftover.name)),
              std::string::npos)
        << leftover.document.status().message();
    const platform::Result<std::string> aside = run.SetAside(leftover.name);
    ASSERT_TRUE(aside.ok()) << aside.status().message();
    // The link test is needed because is_regular_file follows links, and /dev/zero is a device.
    EXPECT_TRUE(fs::is_symlink(*aside) || fs::is_regular_file(*aside));
  }
  EXPECT_TRUE(run.Leftovers().empty());
}

TEST_F(RecoveryFolderTest, AFullDiskSaysSoAndLeavesTheOldFile) {
  RecoveryFolder working(Folder());
  const std::string name = working.NewName();
  ASSERT_TRUE(working.Write(name, Sample()).ok());
  // Replaces the function that writes the file with one that fails as a full disk does. Listing
  // and reading still use the real folder, so the file from the first write can be checked
  // afterwards.
  RecoveryFolder full(Folder(), [](const std::string& path, const std::string&) {
    return recognition::FailWithErrno(ENOSPC, "Cannot write " + path);
  });
  RecoveredDocument changed = Sample();
  changed.bytes = "newer";
  const platform::Status written = full.Write(name, changed);
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.message().find(std::strerror(ENOSPC)), std::string::npos) << written.message();
  const std::vector<RecoveryFolder::Leftover> leftovers = full.Leftovers();
  ASSERT_EQ(leftovers.size(), 1u);
  ASSERT_TRUE(leftovers[0].document.ok());
  EXPECT_EQ(leftovers[0].document->bytes, Sample().bytes);
}

// The same on a real full disk: a 64 KiB file system of its own (where this process may mount
// one). The failed write leaves the old file and no temporary file.
TEST_F(RecoveryFolderTest, ARealFullDiskLeavesTheOldFileAndNothingElse) {
  const std::string small = dir_.path().toStdString() + "/small";
  fs::create_directory(small);
  // Mounting needs privileges that a test run often lacks; the test is then skipped, not failed.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
  RecoveryFolder folder(small + "/recovery");
  const std::string name = folder.NewName();
  const platform::Status first = folder.Write(name, Sample());
  RecoveredDocument large = Sample();
  // 200000 bytes cannot fit in the 65536 of this file system, while the small sample does.
  large.bytes = std::string(200000, 'n');
  const platform::Status full = folder.Write(name, large);
  // Everything is gathered before the unmount and checked after it, since a failed assertion
  // returns at once and would leave the file system mounted inside the temporary folder.
  const std::vector<RecoveryFolder::Leftover> leftovers = folder.Leftovers();
  const auto entries = std::distance(fs::directory_iterator(small + "/recovery"), fs::directory_iterator());
  ::umount(small.c_str());
  ASSERT_TRUE(first.ok()) << first.message();
  EXPECT_FALSE(full.ok());
  EXPECT_NE(full.message().find(std::strerror(ENOSPC)), std::string::npos) << full.message();
  ASSERT_EQ(leftovers.size(), 1u);
  ASSERT_TRUE(leftovers[0].document.ok());
  EXPECT_EQ(leftovers[0].document->bytes, Sample().bytes);
  EXPECT_EQ(entries, 1);
}

// Letters and digits stay, except a digit in first place; other bytes become an underscore and two
// hex digits. So "12" gives "_312" ('1' is 0x31, the '2' stays), "-" gives "_2d", and an empty id
// gives a lone underscore.
TEST(SessionLockWatchTest, LogindSessionPathsAreEscapedAsLogindEscapesThem) {
  const struct {
    std::string id;
    std::string path;
  } table[] = {
      {"2", "/org/freedesktop/login1/session/_32"},
      {"c1", "/org/freedesktop/login1/session/c1"},
      {"12", "/org/freedesktop/login1/session/_312"},
      {"a-b.c", "/org/freedesktop/login1/session/a_2db_2ec"},
      {"", "/org/freedesktop/login1/session/_"},
  };
  for (const auto& row : table) EXPECT_EQ(platform::LogindSessionPath(row.id), row.path) << row.id;
}

}  // namespace
}  // namespace editor

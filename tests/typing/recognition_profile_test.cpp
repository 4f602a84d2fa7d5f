// The user's recognition profile on disk: where it goes, who may read it, how a save replaces
// it, and what a damaged file gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "typing/recognition/profile_file.h"
#include "typing/recognition/profile_text.h"
#include "tests/platform/result_testing.h"
#include "tests/typing/sample_profile.h"

namespace {

using sample_profile::SampleProfile;

namespace fs = std::filesystem;


// Gives the whole content as one string. A file that can't be opened gives an empty string, just
// as an empty file does.
std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The mask keeps the set-id and sticky bits along with the nine permission bits, so a comparison
// with 0600 also fails on a stray special bit. If stat fails, the expectation names the path and
// the zeroed struct gives 0.
mode_t Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A profile's text as a version before the strictness was kept wrote it: under `header`,
// without the strictness line.
std::string TextOfVersion(const recognition::RecognitionProfile& profile, const char* header) {
  // Starts from what ProfileText writes today, so an older text differs from the present one only
  // in its header and the missing strictness line.
  std::string text = recognition::ProfileText(profile);
  // Erases from the start of the line through its newline, hence the + 1. Without it an empty line
  // would stay behind in the text.
  const std::size_t line = text.find("strictness ");
  if (line != std::string::npos) text.erase(line, text.find('\n', line) + 1 - line);
  // Replaces the first line up to but not including its newline, so the items after it keep their
  // own lines.
  return text.replace(0, text.find('\n'), header);
}

// Gives each test a fresh folder of its own and the path of one user's profile in it. The tests
// either save through SaveProfile or write text straight to the path, then look at what
// LoadProfile makes of it.
class ProfileFile : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time apart, and remove_all
  // clears what an earlier run with the same id may have left. Only the root is created: the
  // data/clavito folder below it doesn't exist yet, so a save has to make it.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("recognition-profile-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    ASSERT_OK_AND_ASSIGN(path_, recognition::ProfilePath((root_ / "data" / "clavito").string(), "alice"));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::string path_;
};

TEST_F(ProfileFile, ASaveMakesAPrivateFolderAndFileThatLoadBackTheSameProfile) {
  const recognition::RecognitionProfile saved = SampleProfile(80000);
  ASSERT_OK(recognition::SaveProfile(path_, saved));
  EXPECT_EQ(Mode((root_ / "data" / "clavito").string()), 0700u);
  EXPECT_EQ(Mode(path_), 0600u);

  recognition::RecognitionProfile loaded;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  // The figures are compared for exact equality, not nearness, so the text form must carry enough
  // digits to give back the very same doubles.
  EXPECT_EQ(loaded.networks, saved.networks);
  EXPECT_EQ(loaded.threshold, saved.threshold);
  EXPECT_EQ(loaded.figures.mean, saved.figures.mean);
  EXPECT_EQ(loaded.figures.sd, saved.figures.sd);
  EXPECT_EQ(loaded.figures.spread, saved.figures.spread);
  EXPECT_EQ(loaded.figures.d_med, saved.figures.d_med);
  EXPECT_EQ(loaded.figures.d95, saved.figures.d95);
  EXPECT_EQ(loaded.book.user_rows, saved.book.user_rows);
  EXPECT_EQ(loaded.book.impostor_rows, saved.book.impostor_rows);
}

TEST_F(ProfileFile, SittingsLoadBackAsSavedAndAProfileOfTheVersionBeforeHasNone) {
  recognition::RecognitionProfile saved = SampleProfile(80000);
  // Start times must not go backwards and the rows of the sittings may not exceed the user's rows,
  // or the load is refused. These two are a day apart (86400 seconds) and claim 2 + 1 = 3 rows.
  saved.sittings = {{1734858000, 2}, {1734944400, 1}};
  ASSERT_OK(recognition::SaveProfile(path_, saved));
  recognition::RecognitionProfile loaded;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  ASSERT_EQ(loaded.sittings.size(), 2u);
  EXPECT_EQ(loaded.sittings[0].started, 1734858000);
  EXPECT_EQ(loaded.sittings[0].rows, 2);
  EXPECT_EQ(loaded.sittings[1].started, 1734944400);
  EXPECT_EQ(loaded.sittings[1].rows, 1);

  // The version before sittings: the same items under its own header.
  const std::string old_text = TextOfVersion(SampleProfile(80000), "clavito-recognition-profile 2");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the load below reads it.
  std::ofstream(path_, std::ios::trunc) << old_text;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  // The variable still held two sittings from the load above, so an empty list shows that they
  // were replaced and not merged.
  EXPECT_TRUE(loaded.sittings.empty());
  EXPECT_EQ(loaded.book.user_rows, saved.book.user_rows);
  // ... which has no sittings.
  std::ofstream(path_, std::ios::trunc) << old_text << "sitting 1734858000 2\n";
  // The same kind of line loads under the present header, so it is the version in the header that
  // decides which items are known.
  EXPECT_EQ(recognition::LoadProfile(path_).status().code(), platform::B_BAD_DATA);
}

TEST_F(ProfileFile, TheStrictnessLoadsBackAndAProfileOfAnEarlierVersionIsNormal) {
  recognition::RecognitionProfile saved = SampleProfile(80000);
  // Set to something other than normal: a strictness lost on the way would otherwise come back as
  // normal and go unnoticed.
  saved.strictness = recognition::Strictness::kStrict;
  ASSERT_OK(recognition::SaveProfile(path_, saved));
  recognition::RecognitionProfile loaded;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  EXPECT_EQ(loaded.strictness, recognition::Strictness::kStrict);

  for (const char* header : {"clavito-recognition-profile 3", "clavito-recognition-profile 2"}) {
    SCOPED_TRACE(header);
    // The text is made from the strict profile, but its strictness line is dropped, so nothing in
    // it says strict and the load has to fall back to normal.
    const std::string old_text = TextOfVersion(saved, header);
    std::ofstream(path_, std::ios::trunc) << old_text;
    ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
    EXPECT_EQ(loaded.strictness, recognition::Strictness::kNormal);
    // The threshold is an item of its own, and it comes back unchanged although the strictness
    // doesn't.
    EXPECT_EQ(loaded.threshold, saved.threshold);
    // ... which knows no strictness line.
    std::ofstream(path_, std::ios::trunc) << old_text << "strictness strict\n";
    EXPECT_EQ(recognition::LoadProfile(path_).status().code(), platform::B_BAD_DATA);
  }
}

TEST_F(ProfileFile, AnEnsembleLoadsBackAndAProfileOfAnEarlierVersionIsAnEnsembleOfOne) {
  recognition::RecognitionProfile saved = SampleProfile(80000);
  saved.networks = {"1734858000 fnv1a64:00000000000000a1", "1734858001 fnv1a64:00000000000000a2",
                    "1734858002 fnv1a64:00000000000000a3"};
  saved.strictness = recognition::Strictness::kStrict;
  ASSERT_OK(recognition::SaveProfile(path_, saved));
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the header and then the three networks in their order.
  EXPECT_EQ(Read(path_).rfind("clavito-recognition-profile 5\n"
                              "network 1734858000 fnv1a64:00000000000000a1\n"
                              "network 1734858001 fnv1a64:00000000000000a2\n"
                              "network 1734858002 fnv1a64:00000000000000a3\n", 0),
            0u)
      << Read(path_);
  recognition::RecognitionProfile loaded;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
  EXPECT_EQ(loaded.networks, saved.networks);
  EXPECT_EQ(loaded.strictness, recognition::Strictness::kStrict);
  // Comparing the two texts also covers the written items that no expectation above names.
  EXPECT_EQ(recognition::ProfileText(loaded), recognition::ProfileText(saved));

  // The versions before the ensemble name one network: an ensemble of one, never damage.
  const recognition::RecognitionProfile one = SampleProfile(80000);
  // Version 4 already has the strictness line, so only the header is exchanged here. TextOfVersion
  // would remove that line too.
  std::string version4 = recognition::ProfileText(one);
  version4.replace(0, version4.find('\n'), "clavito-recognition-profile 4");
  const std::pair<const char*, std::string> earlier[] = {
      {"version 4", version4},
      {"version 3", TextOfVersion(one, "clavito-recognition-profile 3")},
      {"version 2", TextOfVersion(one, "clavito-recognition-profile 2")},
  };
  const std::string second_network = "network 1734858009 fnv1a64:00000000000000b9\n";
  for (const auto& [name, text] : earlier) {
    SCOPED_TRACE(name);
    std::ofstream(path_, std::ios::trunc) << text;
    ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(recognition::LoadProfile(path_)));
    EXPECT_EQ(loaded.networks, std::vector<std::string>{sample_profile::kNetwork});
    EXPECT_EQ(loaded.book.user_rows, one.book.user_rows);
    // ... which names no second network.
    std::string two = text;
    // Finds the start of the first network line, then adds that line's length with its newline.
    // The inner find counts from the start of the cut-off text, so its result has to be added to
    // the line's position. The second network lands directly below the first.
    two.insert(two.find("network ") + two.substr(two.find("network ")).find('\n') + 1, second_network);
    std::ofstream(path_, std::ios::trunc) << two;
    EXPECT_EQ(recognition::LoadProfile(path_).status().code(), platform::B_BAD_DATA);
  }

  // Version 5 names one to three networks.
  std::string four = recognition::ProfileText(saved);
  four.insert(four.find("threshold "), second_network);
  std::ofstream(path_, std::ios::trunc) << four;
  EXPECT_EQ(recognition::LoadProfile(path_).status().code(), platform::B_BAD_DATA) << "four networks";
  // The limit holds on both sides with different codes: a file with four networks is bad data, a
  // caller's profile with four is a bad value.
  recognition::RecognitionProfile too_many = saved;
  too_many.networks.push_back("1734858009 fnv1a64:00000000000000b9");
  EXPECT_EQ(recognition::SaveProfile(path_, too_many).code(), platform::B_BAD_VALUE);
}

TEST_F(ProfileFile, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  ASSERT_OK(recognition::SaveProfile(path_, SampleProfile(80000)));
  const std::string before = Read(path_);
  // A reader that opened the old profile keeps reading the old profile, whole.
  std::ifstream reader(path_);
  ASSERT_OK(recognition::SaveProfile(path_, SampleProfile(90000)));
  std::ostringstream old_text;
  // The stream was opened before the second save but is read only after it. It can still give the
  // old text only if the save puts a new file under the name; writing into the existing file would
  // show here.
  old_text << reader.rdbuf();
  EXPECT_EQ(old_text.str(), before);
  EXPECT_NE(Read(path_), before);
  EXPECT_EQ(Mode(path_), 0600u);

  std::vector<std::string> names;
  // Lists the whole folder, so a leftover of either save fails the comparison whatever its name.
  for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"alice.profile"}));
}

TEST_F(ProfileFile, AnExistingFolderIsMadePrivate) {
  // The mode of a newly created folder depends on the umask, so the chmod sets 0755 outright. The
  // folder is then surely open to others before the save has to close it.
  fs::create_directories(fs::path(path_).parent_path());
  ::chmod(fs::path(path_).parent_path().c_str(), 0755);
  ASSERT_OK(recognition::SaveProfile(path_, SampleProfile(80000)));
  EXPECT_EQ(Mode(fs::path(path_).parent_path().string()), 0700u);
}

TEST_F(ProfileFile, AProfileWithoutItsNetworkIsNotSavedAndTheOldOneStays) {
  ASSERT_OK(recognition::SaveProfile(path_, SampleProfile(80000)));
  const std::string before = Read(path_);
  // Built from a different sample value than the saved profile, so that if the refused save had
  // written its content, the file would differ from the old text.
  recognition::RecognitionProfile nameless = SampleProfile(90000);
  nameless.networks.clear();
  const platform::Status saved = recognition::SaveProfile(path_, nameless);
  EXPECT_EQ(saved.code(), platform::B_BAD_VALUE);
  EXPECT_EQ(saved.message(), "The profile names no network it belongs to.");
  EXPECT_EQ(Read(path_), before);
}

TEST_F(ProfileFile, AMissingProfileIsNoneAndADamagedOneAnErrorWithAReason) {
  // Not even the folder exists at this point. A missing file is a success holding no profile,
  // which lets a caller tell a user who never enrolled from one whose file is damaged.
  const platform::Result<std::optional<recognition::RecognitionProfile>> missing =
      recognition::LoadProfile(path_);
  ASSERT_OK(missing);
  EXPECT_FALSE(missing->has_value());

  // Most cases below add their lines to this valid text, so the added lines alone are the reason
  // for the refusal. The row with a word in it has the full 17 entries, so its length can't be
  // what is refused.
  const std::string whole = recognition::ProfileText(SampleProfile(80000));
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"cut in half", whole.substr(0, whole.size() / 2)},
      {"not a profile", "hello\n"},
      {"a word for a number", whole + "user_row 1 2 x 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"},
      {"a short row", whole + "impostor_row 1 2 3\n"},
      {"an unknown item", whole + "colour red\n"},
      {"a repeated item", whole + "threshold 0.5\n"},
      {"a sitting without rows", whole + "sitting 1734858000 0\n"},
      {"a sitting of a fraction of a row", whole + "sitting 1734858000 1.5\n"},
      {"a sitting before the epoch", whole + "sitting -5 1\n"},
      {"a sitting without its rows", whole + "sitting 1734858000\n"},
      {"a sitting before the one it follows",
       whole + "sitting 1734944400 1\nsitting 1734858000 1\n"},
      {"more sitting rows than user rows", whole + "sitting 1734858000 5\n"},
      {"four sittings", whole + "sitting 1 1\nsitting 2 1\nsitting 3 1\nsitting 4 1\n"},
  };
  // No save has run in this test, so the folder must be made by hand. Without it the streams below
  // would fail silently and each load would find no file instead of a damaged one.
  fs::create_directories(fs::path(path_).parent_path());
  for (const auto& [name, text] : damaged) {
    std::ofstream(path_, std::ios::trunc) << text;
    const platform::Status status = recognition::LoadProfile(path_).status();
    EXPECT_EQ(status.code(), platform::B_BAD_DATA) << name;
    // The message has to begin with the path and a comma, so that the reason names the file it is
    // about.
    EXPECT_EQ(status.message().rfind(path_ + ", ", 0), 0u) << name << ": " << status.message();
  }
}

TEST(ProfilePath, AUserNameMustNameAFileInsideTheFolder) {
  const platform::Result<std::string> path = recognition::ProfilePath("/d", "bob");
  ASSERT_OK(path);
  EXPECT_EQ(*path, "/d/bob.profile");
  // With the suffix added, an empty name would give the hidden file /d/.profile, and a name with a
  // slash would lead into another folder.
  for (const char* name : {"", ".hidden", "..", "a/b"})
    EXPECT_EQ(recognition::ProfilePath("/d", name).status().code(), platform::B_BAD_VALUE) << name;
}

TEST(ProfileDirectory, FollowsXdgDataHomeThenHome) {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv or
  // unsetenv has changed the variable.
  const std::string saved_data = data ? data : "";
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(recognition::ProfileDirectory(), "/x/data/clavito");
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(recognition::ProfileDirectory(), std::string(home) + "/.local/share/clavito");
  }
  // Puts the variable back for the tests that follow in this process. If it wasn't set at the
  // start, the unsetenv above has already restored that state.
  if (data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

TEST(NetworkIdentity, NamesTheFileAndItsContent) {
  const fs::path dir = fs::temp_directory_path() / ("recognition-identity-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Two files with the same content under different names: a difference between their identities
  // can come only from the name. Rewriting the first file later changes the content alone.
  std::ofstream(dir / "1734858000") << "network one\n";
  std::ofstream(dir / "1734858001") << "network one\n";
  std::string first, again, other_name;
  ASSERT_OK_AND_ASSIGN(first, recognition::NetworkIdentityOfFile((dir / "1734858000").string()));
  ASSERT_OK_AND_ASSIGN(again, recognition::NetworkIdentityOfFile((dir / "1734858000").string()));
  ASSERT_OK_AND_ASSIGN(other_name, recognition::NetworkIdentityOfFile((dir / "1734858001").string()));
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.rfind("1734858000 fnv1a64:", 0), 0u) << first;
  EXPECT_NE(first, other_name);
  std::ofstream(dir / "1734858000") << "network two\n";
  std::string changed;
  ASSERT_OK_AND_ASSIGN(changed, recognition::NetworkIdentityOfFile((dir / "1734858000").string()));
  EXPECT_NE(changed, first);
  EXPECT_EQ(recognition::NetworkIdentityOfFile((dir / "missing").string()).status().code(),
            platform::B_ENTRY_NOT_FOUND);
  fs::remove_all(dir);
}

}  // namespace

// The trainer's settings file: what a save writes and a load gives back, who may read it,
// and what a missing or damaged file gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/platform/faulty_files.h"
#include "tests/typing/damaged_files.h"

#include "trainer/trainer_settings.h"
#include "tests/platform/result_testing.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a settings path under a folder named after the process and the test, so test
// processes running side by side do not meet. The folders are not created here: a test either lets
// the save create them or makes them itself.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("trainer-settings-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same number may have left, so that a missing file is
    // really missing.
    fs::remove_all(root_);
    path_ = (root_ / "config" / "clavito" / "settings").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
  std::string path_;
};

TEST_F(SettingsFile, EachChoiceLoadsBackAsSavedFromAPrivateFile) {
  // The first save has to create the folders, the next two replace a file holding the opposite
  // choice, once in each direction.
  for (bool adaptive : {true, false, true}) {
    const trainer::TrainerSettings saved{adaptive};
    ASSERT_OK(trainer::SaveSettings(path_, saved));
    // Starts as the opposite of what was saved, so a load that changed nothing would fail the
    // comparison.
    trainer::TrainerSettings loaded{!adaptive};
    ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(trainer::LoadSettings(path_)));
    EXPECT_EQ(loaded, saved) << "adaptive " << adaptive;
    EXPECT_EQ(trainer::SettingsOrDefaults(path_), saved) << "adaptive " << adaptive;
  }
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type: 0600 lets the owner alone read and
  // write, and 0700 below lets the owner alone enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root_ / "config" / "clavito").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The save replaced the file: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "config" / "clavito"),
                          fs::directory_iterator()),
            1);
}

// A missing file and a damaged one differ for `LoadSettings`: the first is a success without a
// value, the second an error. `SettingsOrDefaults` turns both into the plain recogniser.
TEST_F(SettingsFile, WithoutAFileOrWithADamagedOneTheTrainerWorksWithThePlainRecogniser) {
  const platform::Result<std::optional<trainer::TrainerSettings>> none =
      trainer::LoadSettings(path_);
  ASSERT_OK(none);
  EXPECT_FALSE(none->has_value());
  EXPECT_FALSE(trainer::SettingsOrDefaults(path_).adaptive_recognition);

  // A value that is neither on nor off, a word too many after a good setting, and an unknown name.
  for (const char* text : {"adaptive_recognition yes\n", "adaptive_recognition on extra\n",
                           "colour red\n"}) {
    fs::create_directories(fs::path(path_).parent_path());
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // load reads it.
    std::ofstream(path_) << text;
    const platform::Status status = trainer::LoadSettings(path_).status();
    EXPECT_EQ(status.code(), platform::B_BAD_DATA) << text;
    EXPECT_FALSE(trainer::SettingsOrDefaults(path_).adaptive_recognition) << text;
    // `rfind` from position 0 can match only at the start, so this asks whether the message begins
    // with the path and line number; the rest is left open.
    EXPECT_EQ(status.message().rfind(path_ + ", line 1 is not a setting: ", 0), 0u)
        << status.message();
  }
}

TEST_F(SettingsFile, ACutShortRepeatedOrReplacedFileIsDamageAndGivesTheDefaults) {
  using damaged_files::Kind;
  // The file cut short lacks only its final newline, so a last line without one counts as damage
  // even when its words are good. The repeated setting is refused as well, rather than the first
  // or last one winning.
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> files = {
      {"empty", [](const std::string& path) { return damaged_files::Make(Kind::kEmpty, path); }},
      {"cut short", [](const std::string& path) { return bool(std::ofstream(path) << "adaptive_recognition on"); }},
      {"repeated",
       [](const std::string& path) {
         return bool(std::ofstream(path) << "adaptive_recognition on\nadaptive_recognition off\n");
       }},
      {"a FIFO", [](const std::string& path) { return damaged_files::Make(Kind::kFifo, path); }},
      {"a link to /dev/zero", [](const std::string& path) { return damaged_files::Make(Kind::kLinkToDevZero, path); }},
      {"a link to the settings",
       [](const std::string& path) { return damaged_files::Make(Kind::kLinkToAFile, path, "adaptive_recognition on\n"); }},
      {"over the bound",
       [](const std::string& path) {
         return damaged_files::Make(Kind::kLargerThan, path, {}, trainer::kLargestSettingsBytes);
       }},
  };
  for (const auto& [name, make] : files) {
    // Each maker needs a free path. `remove_all` deletes a link itself and not what it points to,
    // so the device behind one is untouched.
    fs::remove_all(root_);
    fs::create_directories(fs::path(path_).parent_path());
    ASSERT_TRUE(make(path_)) << name;
    // Both start with values the checks below reject, so a load that never ran cannot pass.
    platform::Status status(platform::B_ERROR);
    bool adaptive = true;
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero has no end.
    // The load must turn such files down without waiting on them or reading to the end.
    EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(path_, [&] {
      status = trainer::LoadSettings(path_).status();
      adaptive = trainer::SettingsOrDefaults(path_).adaptive_recognition;
    })) << name;
    EXPECT_EQ(status.code(), platform::B_BAD_DATA) << name;
    EXPECT_FALSE(adaptive) << name;
    EXPECT_NE(status.message(), "") << name;
  }
}

// On a disk that fails (a full disk, a failing fsync, a crash before the rename) a save says
// so and the settings saved before stay whole.
class SettingsFileFault : public SettingsFile,
                          public ::testing::WithParamInterface<platform_test::WriteFault> {};

// The two saves differ, on and then off, so loading "on" at the end shows that the failed save
// left the earlier file in place.
TEST_P(SettingsFileFault, TheSettingsSavedBeforeStayWhole) {
  ASSERT_OK(trainer::SaveSettings(path_, {true}));
  const platform_test::FaultyFiles files = GetParam().Files();
  const platform::Status saved = trainer::SaveSettings(path_, {false}, files);
  // Without this, a fault that was never reached would go unnoticed as the cause of a wrong
  // result.
  EXPECT_TRUE(files.Struck());
  EXPECT_EQ(saved.code(), GetParam().failure);
  EXPECT_NE(saved.message(), "");
  trainer::TrainerSettings loaded;
  ASSERT_OK_AND_ASSIGN(loaded, result_testing::Present(trainer::LoadSettings(path_)));
  EXPECT_TRUE(loaded.adaptive_recognition);
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFileFault, ::testing::ValuesIn(platform_test::kWriteFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsPath, LiesInTheUsersConfigFolder) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because `setenv` may invalidate the text `getenv` pointed to. Afterwards `old` is only
  // compared with null, which tells an unset variable from an empty one.
  const std::string kept = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
  // An EXPECT rather than an ASSERT: a failure must still go on to restore the variable for the
  // tests that follow in this process.
  EXPECT_EQ(trainer::SettingsPath(), "/somewhere/config/clavito/settings");
  if (old)
    ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace

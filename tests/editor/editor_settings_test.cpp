// The editor's settings file: the idle minutes that lock it, read strictly.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "editor/editor_settings.h"

namespace editor {
namespace {

// The form of the line matters as much as its value: 1e3 is 1000 and within range, yet it is
// refused, as are a missing newline, a second space and a repeated line. The upper bound is
// inclusive: 1440 passes, 1441 does not.
TEST(EditorSettingsTest, OneLineOfMinutesOrDamage) {
  const struct {
    const char* text;
    std::optional<double> minutes;
  } table[] = {
      {"lock_after_minutes 10\n", 10},
      {"lock_after_minutes 0\n", 0},
      {"lock_after_minutes 0.05\n", 0.05},
      {"lock_after_minutes 1440\n", 1440},
      {"lock_after_minutes 1441\n", std::nullopt},
      {"lock_after_minutes -1\n", std::nullopt},
      {"lock_after_minutes 1e3\n", std::nullopt},
      {"lock_after_minutes 0.0001\n", std::nullopt},
      {"lock_after_minutes 5.\n", std::nullopt},
      {"lock_after_minutes 10", std::nullopt},
      {"lock_after_minutes  10\n", std::nullopt},
      {"lock_after_minutes 10\nlock_after_minutes 10\n", std::nullopt},
      {"lock_after 10\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.text);
    const platform::Result<double> parsed = ParseEditorSettingsText(row.text);
    // Stops the test on a mismatch, so that below both the result and the expected value are known
    // to be present.
    ASSERT_EQ(parsed.ok(), row.minutes.has_value());
    if (parsed.ok()) {
      EXPECT_DOUBLE_EQ(*parsed, *row.minutes);
    }
  }
}

TEST(EditorSettingsTest, TheFileOrTheDefault) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("settings").toStdString();
  // The file does not exist yet, which counts as the default and not as an error.
  platform::Result<double> none = LoadLockAfterMinutes(path);
  ASSERT_TRUE(none.ok());
  EXPECT_DOUBLE_EQ(*none, kDefaultLockAfterMinutes);
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // load.
  std::ofstream(path) << "lock_after_minutes 3\n";
  platform::Result<double> three = LoadLockAfterMinutes(path);
  ASSERT_TRUE(three.ok());
  EXPECT_DOUBLE_EQ(*three, 3);
  std::ofstream(path) << "lock_after_minutes never\n";
  const platform::Result<double> damaged = LoadLockAfterMinutes(path);
  ASSERT_FALSE(damaged.ok());
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the path.
  EXPECT_EQ(damaged.status().message().rfind(path + ", ", 0), 0u) << damaged.status().message();
  // 0.05 minutes times 60,000 ms gives 3000 ms.
  EXPECT_EQ(LockAfterMs(0.05), 3000);
  EXPECT_EQ(LockAfterMs(0), 0);
}

}  // namespace
}  // namespace editor

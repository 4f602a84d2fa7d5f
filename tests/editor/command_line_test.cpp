// scribio's command line.
#include <gtest/gtest.h>

#include "editor/command_line.h"

namespace editor {
namespace {

// One table row: the arguments and what parsing them must give. `error` says only whether an error
// text is expected, so its wording may change without touching the rows.
struct Line {
  std::vector<std::string> arguments;
  bool help, version;
  std::vector<std::string> files;
  bool error;
};

TEST(CommandLineTest, OptionsAndFiles) {
  const Line table[] = {
      {{}, false, false, {}, false},
      {{"--help"}, true, false, {}, false},
      {{"-h"}, true, false, {}, false},
      {{"--version"}, false, true, {}, false},
      {{"a.txt", "b.txt"}, false, false, {"a.txt", "b.txt"}, false},
      {{"--", "--help", "-"}, false, false, {"--help", "-"}, false},
      {{"--frobnicate", "a.txt"}, false, false, {"a.txt"}, true},
  };
  // Parsing goes on past an unknown option: "--frobnicate", "a.txt" must give both an error and
  // the file. After "--" even "--help" is a file name.
  for (const Line& row : table) {
    const CommandLine line = ParseCommandLine(row.arguments);
    EXPECT_EQ(line.help, row.help);
    EXPECT_EQ(line.version, row.version);
    EXPECT_EQ(line.files, row.files);
    EXPECT_EQ(!line.error.empty(), row.error);
  }
}

TEST(CommandLineTest, LockAfterMinutes) {
  const struct {
    std::vector<std::string> arguments;
    // Empty when no usable time was given. That differs from 0, which is a valid value and must
    // come back as 0.
    std::optional<double> minutes;
    bool error;
  } table[] = {
      {{"--lock-after", "5"}, 5, false},
      {{"--lock-after=0"}, 0, false},
      {{"--lock-after", "0.5", "a.txt"}, 0.5, false},
      {{"--lock-after"}, std::nullopt, true},
      {{"--lock-after", "soon"}, std::nullopt, true},
      {{"--lock-after", "-3"}, std::nullopt, true},
      {{"--", "--lock-after", "5"}, std::nullopt, false},
  };
  for (const auto& row : table) {
    const CommandLine line = ParseCommandLine(row.arguments);
    // The first argument labels a failure, so a row in this table needs at least one.
    EXPECT_EQ(line.lock_after_minutes, row.minutes) << row.arguments.front();
    EXPECT_EQ(!line.error.empty(), row.error) << row.arguments.front();
  }
}

}  // namespace
}  // namespace editor

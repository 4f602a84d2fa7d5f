#pragma once
// scribio's command line: --help, --version, --lock-after MINUTES, and the documents to hand
// to the editor.
#include <optional>
#include <string>
#include <vector>

namespace editor {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<double> lock_after_minutes;  // --lock-after: instead of the settings file's
  std::vector<std::string> files;  // as given; "--" ends the options
  std::string error;  // an unknown option or a bad value; empty when the line is fine
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string UsageText();

}  // namespace editor

#pragma once
// scribio's command line: --help, --version, and the documents to hand to the editor.
#include <string>
#include <vector>

namespace editor {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::vector<std::string> files;  // as given; "--" ends the options
  std::string error;               // an unknown option; empty when the line is fine
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string UsageText();

}  // namespace editor

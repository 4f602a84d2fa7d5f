#include "editor/command_line.h"

namespace editor {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      line.help = true;
    } else if (options && argument == "--version") {
      line.version = true;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      if (line.error.empty()) line.error = "unknown option '" + argument + "'";
    } else {
      line.files.push_back(argument);
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: scribio [--help] [--version] [FILE...]\n"
         "A plain-text editor behind a typing-rhythm login: type one of the trainer's practice\n"
         "words in your own rhythm to open it. Without a network trained by clavito it offers\n"
         "to start the trainer and quits.\n"
         "\n"
         "  FILE       documents handed to the editor; like documents the desktop hands it,\n"
         "             they are kept during the login and opened after it is granted\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

}  // namespace editor

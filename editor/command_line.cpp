/*
 * Turns the argument strings into a CommandLine in one pass from left to right, and holds the help
 * text. Nothing here prints or exits: the first problem is kept in the error field and parsing
 * goes on, so the other fields may be filled beside an error. The arguments must come without the
 * program's name, which would be taken for a document.
 */
#include "editor/command_line.h"

#include "editor/editor_settings.h"

namespace editor {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && (argument == "--lock-after" || argument.rfind("--lock-after=", 0) == 0)) {
      const bool joined = argument != "--lock-after";
      if (!joined && i + 1 == arguments.size()) {
        if (line.error.empty()) line.error = "--lock-after needs a number of minutes";
        continue;
      }
      // "--lock-after=" is 13 characters long, so "--lock-after=5" gives "5". The separate form
      // takes the next argument whatever it looks like, and the increment keeps it from being
      // parsed again.
      const std::string value = joined ? argument.substr(13) : arguments[++i];
      // A repeated option overwrites the earlier value, even with nothing when the later one is
      // bad.
      line.lock_after_minutes = ParseLockMinutes(value);
      if (!line.lock_after_minutes && line.error.empty())
        line.error = "--lock-after takes minutes from 0 to 1440, not '" + value + "'";
    } else if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h")) {
      line.help = true;
    } else if (options && argument == "--version") {
      line.version = true;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      if (line.error.empty()) line.error = "unknown option '" + argument + "'";
    } else {
      // A lone "-" and an empty argument also end up here, as does everything after "--".
      line.files.push_back(argument);
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: scribio [--help] [--version] [--lock-after MINUTES] [FILE...]\n"
         "A plain-text editor behind a typing-rhythm login: type one of the trainer's practice\n"
         "words in your own rhythm to open it. Without a network trained by clavito it offers\n"
         "to start the trainer and quits.\n"
         "\n"
         "  FILE       documents handed to the editor; like documents the desktop hands it,\n"
         "             they are kept during the login and opened after it is granted\n"
         "  --lock-after MINUTES\n"
         "             lock again after MINUTES without key or pointer input in the editor's\n"
         "             windows (0: never), instead of lock_after_minutes in\n"
         "             ~/.config/scribio/settings (default 10)\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n";
}

}  // namespace editor

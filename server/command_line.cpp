/*
 * Turns the arguments into flags and at most one error text, and supplies the help text; it prints
 * nothing and leaves acting on the result to the caller.
 */
#include "server/command_line.h"

namespace server {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      line.help = true;
    } else if (argument == "--version") {
      line.version = true;
    } else if (line.error.empty()) {
      // Only the first bad argument is kept, but the loop goes on, so a later --help still counts.
      // A lone "-" or an empty argument is called unexpected, not an unknown option.
      line.error = argument.size() > 1 && argument[0] == '-'
                       ? "unknown option '" + argument + "'"
                       : "unexpected argument '" + argument + "'";
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: cogitron [--help] [--version]\n"
         "The neural-network server of the typing-rhythm login: it learns networks for the\n"
         "trainer (clavito) and runs them for the editor (scribio) over the session bus. The\n"
         "bus starts it by name when a program asks for it; it ends when asked to quit.\n"
         "\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Exit status: 0 after a quit, 2 when its network store cannot be prepared, 64 after a\n"
         "command line it does not take.\n";
}

}  // namespace server

/*
 * Supplies the help text as one fixed literal and the version line as a fixed prefix joined to a
 * macro. Neither function takes input or keeps state, so each call returns the same text.
 */
#include "cli/usage.h"

#ifndef COGITRON_VERSION
// Used when the build does not define the macro; the version line then reads "cogitron-cli
// unknown". A build that does define it has to supply a quoted string, because VersionText appends
// it as text.
#define COGITRON_VERSION "unknown"
#endif

namespace cli {

// The raw literal is printed exactly as it stands, with its line breaks, quotes and indentation,
// and no escapes are interpreted. It starts right behind the opening parenthesis because a line
// break there would print an empty first line. A closing parenthesis directly followed by a double
// quote would end it early, so the text must not contain that pair. Defaults, limits and exit
// codes are plain words here, not taken from the code that applies them, so a change there has to
// be repeated by hand.
std::string UsageText() {
  return R"(Usage: cogitron-cli COMMAND [OPTIONS]

A command-line client of the cogitron neural-network server. It starts the server when it
does not run, and speaks to it as the application "application/x-vnd.Halvane_CogitronCli".

Commands:
  learn PATTERNS     train a network on the patterns in PATTERNS (- for standard input) and
                     store it as this program's newest network; prints the server's "OK"
      --layers L,L,..  layer sizes, input layer first, output layer last (default 17,8,1)
      --rate R         learning rate (default 0.45)
      --momentum M     momentum term (default 0.9)
      --tolerance T    an output counts as learned within T of its target (default 0.01)
  think [VECTORS]    run a stored network on the input vectors in VECTORS (default: standard
                     input): one vector per line, values separated by spaces or tabs; prints
                     one line per vector, its outputs separated by tabs, with 17 significant
                     digits so that each reads back as the same number
      --owner SIG      use the network of the application SIG (default: this program's own);
                       the answer still comes to this program
      --generation N   0 the newest network, -1 the one before, down to -4 (default 0)
      --threshold T    add a last column: "accept" when the first output is above T,
                       otherwise "refuse"
  list               show the stored networks without asking the server: one line each with
                     owner, generation, file name, modification time (UTC, ISO 8601) and layer
                     sizes, separated by tabs, and "unreadable" for a file that cannot be
                     read as a network; ordered by owner, then newest first
      --owner SIG      only the networks of SIG
      --json           one JSON array of objects instead
  learn and think also take:
      --timeout D      wait at most D for the server's answer: 90 or 90s, 10m, 2h (default 10m)
  -h, --help         this text
  -V, --version      the version

Pattern files (learn), blank lines skipped; N is the first layer size, M the last:
  text form  one pattern per line: an integer identifier, then N inputs, then M outputs,
             separated by tabs (any spaces and tabs are accepted), e.g. "7<TAB>0.5<TAB>0.25<TAB>1"
  TSV        a header row naming the columns in0 .. in<N-1>, out0 .. out<M-1> and, if wanted,
             id, in any order; then one row per pattern with one value per column, separated
             by single tabs. A file is read as TSV when its first field is not a number.

Exit codes:
  0  success
  1  the server reported an error (its text is printed on standard error), or the store
     cannot be read
  2  usage error, or malformed input (reported as FILE:LINE: reason)
  3  the session bus cannot be reached, the server cannot be started, it did not
     take the request, or it left the bus before it answered
  4  no answer from the server within the timeout
  5  another cogitron-cli is running (only one can speak to the server at a time)
  6  list: a stored network file cannot be read (listed, and named on standard error)

The networks are stored in $XDG_DATA_HOME/cogitron (by default ~/.local/share/cogitron).
)";
}

// The first operand is made a std::string because two character literals cannot be joined with +.
std::string VersionText() { return std::string("cogitron-cli ") + COGITRON_VERSION + "\n"; }

}  // namespace cli

#pragma once
// The exit codes of cogitron-cli, as documented in its --help text.

namespace cli {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitServerError = 1,     // the server answered 'boko', or the store cannot be read
  kExitUsage = 2,           // bad command line or malformed input (FILE:LINE: reason)
  kExitUnreachable = 3,     // no bus, the server could not be started, did not take the request,
                            // or left the bus before it answered
  kExitTimeout = 4,         // no answer within --timeout
  kExitAlreadyRunning = 5,  // another cogitron-cli owns the signature on the bus
  kExitUnreadableNetwork = 6,  // list: a stored network file cannot be read
};

}  // namespace cli

#pragma once
// cogitron's command line: --help and --version; the server takes no other argument (the
// session bus starts it by name, without any).
#include <string>
#include <vector>

namespace server {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::string error;  // the first argument that is not an option of the server; empty when fine
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text --help prints.
std::string UsageText();

// The exit code after a command line the server does not take: EX_USAGE of sysexits.h, as
// 2 already means a store that could not be prepared.
inline constexpr int kExitUsage = 64;

}  // namespace server

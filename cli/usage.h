#pragma once
// The texts of --help and --version.
#include <string>

namespace cli {

// The full --help text, ending with a new line.
std::string UsageText();
// "cogitron-cli VERSION", ending with a new line.
std::string VersionText();

}  // namespace cli

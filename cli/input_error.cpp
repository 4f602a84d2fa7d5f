#include "cli/input_error.h"

namespace cli {

std::string InputError::ToString() const {
  const std::string name = source == "-" ? std::string("<stdin>") : source;
  if (line <= 0) return name + ": " + reason;
  return name + ":" + std::to_string(line) + ": " + reason;
}

}  // namespace cli

#pragma once
// Where an input file is malformed and why: printed as "FILE:LINE: reason".
#include <string>

namespace cli {

struct InputError {
  std::string source;  // the file name as given, "-" for standard input
  int line = 0;        // 1-based; 0 when the whole input is at fault (e.g. it is empty)
  std::string reason;

  // "FILE:LINE: reason", or "FILE: reason" when no line is at fault.
  std::string ToString() const;
};

}  // namespace cli

#pragma once
// Where an input file is malformed and why: printed as "FILE:LINE: reason".
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace cli {

struct InputError {
  std::string source;  // the file name as given, "-" for standard input
  int line = 0;        // 1-based; 0 when the whole input is at fault (e.g. it is empty)
  std::string reason;

  // "FILE:LINE: reason", or "FILE: reason" when no line is at fault.
  std::string ToString() const;
  // The failure of a reader: B_BAD_VALUE with ToString() as its words.
  platform::Status ToStatus() const { return platform::Status(platform::B_BAD_VALUE, ToString()); }
};

// `text` safe to print on a terminal: control characters (C0, DEL, and C1 in UTF-8) become
// escapes ("\x1B", "\n"), and a backslash is doubled so that escapes cannot be faked. Input
// echoed in messages, and texts read from the store or from the server, pass through it.
std::string Printable(std::string_view text);

}  // namespace cli

#pragma once
// The one report of an internal error (a control that should exist does not): a stop alert
// titled "Internal Error" with "Internal Error:" on one line and `message` on the next, and
// the button "OK". Blocks until it is dismissed; the caller then abandons its operation.
#include <string>

namespace typing {

inline constexpr const char* STR_IERROR = "Internal Error:\n";

void ierror(const std::string& message);

}  // namespace typing

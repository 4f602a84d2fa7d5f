#pragma once
// The access rule of the login: the network's first output must be strictly greater than 0.9.
#include "platform/core/message.h"

namespace editor {

enum class LoginVerdict { kGranted, kRefused };

// The verdict on a 'thok': granted only when its first "IThink" double is a number greater
// than 0.9. A missing or mistyped "IThink", or a value that is not a number,
// refuses.
LoginVerdict DecideLogin(const platform::Message& answer);

}  // namespace editor

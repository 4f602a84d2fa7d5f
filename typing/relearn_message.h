#pragma once
// Learning the adaptive network again after the user's rows changed: the editor asks the
// trainer with this message when the trainer runs, or starts `clavito --relearn`, a run
// without windows, when it does not. Either relearns from the profile's book and, when the
// server learned it, ties the profile to the new network; a failed relearn changes nothing.
#include <cstdint>

#include "platform/core/type_codes.h"

namespace typing {

// Sent to the trainer's signature; no fields, no reply.
inline constexpr uint32_t MSG_RELEARN = platform::FourCC("rlrn");
inline constexpr const char* kRelearnOption = "--relearn";

}  // namespace typing

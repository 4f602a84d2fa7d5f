#pragma once
// Asks for the adaptive network to be learned again, without waiting for it: the running
// trainer is sent 'rlrn'; when no trainer runs, `clavito --relearn` is started detached.
#include <string>

#include "platform/core/status.h"

namespace editor {

// `trainer_program`: the trainer's executable (empty: none found). B_OK when the request was
// sent or the program started.
platform::status_t RequestRelearn(const std::string& trainer_program);

}  // namespace editor

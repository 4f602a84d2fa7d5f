#pragma once
// Detached worker threads with a name.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/status.h"

namespace platform {

// Starts `body` in a detached thread named `name` (the kernel keeps the first 15 bytes).
// B_NO_MEMORY when the thread cannot be created; the body's result is its exit code,
// read by nobody. An exception that escapes the body ends the thread with a line on stderr.
status_t SpawnDetachedThread(std::string_view name, std::function<int32_t()> body);

}  // namespace platform

#pragma once
// Durations in microseconds: the unit of every timeout the platform takes.
#include <cstdint>
#include <limits>

namespace platform {

using bigtime_t = int64_t;

// A timeout that never expires.
inline constexpr bigtime_t B_INFINITE_TIMEOUT = std::numeric_limits<bigtime_t>::max();

}  // namespace platform

#pragma once
// The --timeout value: a positive number of seconds, minutes or hours.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace cli {

inline constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::minutes(10);
inline constexpr std::chrono::milliseconds kLongestTimeout = std::chrono::hours(24);

// Reads "90" or "90s" (seconds), "10m" (minutes), "2h" (hours); the number may have a
// fraction ("1.5m"). Gives the duration rounded to whole milliseconds, or a reason why the
// text is not a timeout (zero, negative, above 24 hours, unknown unit), as B_BAD_VALUE.
platform::Result<std::chrono::milliseconds> ParseTimeout(std::string_view text);

// A duration for messages: "10m", "30s", "1h30m", "1.5s".
std::string FormatDuration(std::chrono::milliseconds duration);

}  // namespace cli

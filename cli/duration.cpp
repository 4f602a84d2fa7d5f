/*
 * Converts between the text of a timeout and whole milliseconds. ParseTimeout strips an optional
 * unit letter and scales what is left; FormatDuration goes the other way for messages.
 */
#include "cli/duration.h"

#include <cmath>

#include "cli/numbers.h"

namespace cli {

platform::Result<std::chrono::milliseconds> ParseTimeout(std::string_view text) {
  auto refuse = [](std::string reason) {
    return platform::Status(platform::B_BAD_VALUE, std::move(reason));
  };
  double unitSeconds = 1.0;
  std::string_view number = text;
  if (!number.empty()) {
    // One trailing letter is taken off, so 's' alone leaves an empty number and '5ms' leaves '5m';
    // ParseFiniteDouble refuses both.
    switch (number.back()) {
      case 's': unitSeconds = 1.0; number.remove_suffix(1); break;
      case 'm': unitSeconds = 60.0; number.remove_suffix(1); break;
      case 'h': unitSeconds = 3600.0; number.remove_suffix(1); break;
      default: break;
    }
  }
  const std::optional<double> value = ParseFiniteDouble(number);
  if (!value) {
    return refuse("'" + std::string(text) + "' is not a duration (use e.g. 90, 30s, 10m or 2h)");
  }
  // Both limits are tested on the rounded double, before the cast, which would be undefined for a
  // value too large for long long. '1.5m' gives 90000; '0.0004' rounds to 0 and is refused.
  const double millis = std::round(*value * unitSeconds * 1000.0);
  if (millis <= 0.0) return refuse("the timeout must be longer than zero");
  if (millis > double(kLongestTimeout.count())) return refuse("the timeout can be at most 24h");
  return std::chrono::milliseconds(static_cast<long long>(millis));
}

std::string FormatDuration(std::chrono::milliseconds duration) {
  const long long total = duration.count();
  // A fraction of a second switches to plain seconds: 1500 gives '1.5s', while 5400000 gives
  // '1h30m'.
  if (total % 1000 != 0) {
    return FormatDouble17(double(total) / 1000.0) + "s";
  }
  long long seconds = total / 1000;
  const long long hours = seconds / 3600;
  seconds %= 3600;
  const long long minutes = seconds / 60;
  seconds %= 60;
  std::string text;
  if (hours != 0) text += std::to_string(hours) + "h";
  if (minutes != 0) text += std::to_string(minutes) + "m";
  if (seconds != 0 || text.empty()) text += std::to_string(seconds) + "s";
  return text;
}

}  // namespace cli

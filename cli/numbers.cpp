/*
 * Strict, locale-independent conversion between numbers and text, built on std::from_chars and
 * std::to_chars. The whole text must be the number: white space, a trailing letter or an empty
 * text gives nullopt.
 */
#include "cli/numbers.h"

#include <charconv>
#include <cmath>

namespace cli {

namespace {

// std::from_chars takes a '-' but no '+': drops one leading '+'. False when nothing is left or
// another sign follows it ("+-1").
bool DropLeadingPlus(std::string_view* text) {
  if (!text->empty() && text->front() == '+') {
    text->remove_prefix(1);
    if (!text->empty() && (text->front() == '+' || text->front() == '-')) return false;
  }
  return !text->empty();
}

}  // namespace

std::optional<double> ParseFiniteDouble(std::string_view text) {
  if (!DropLeadingPlus(&text)) return std::nullopt;
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  // '1e999' is out of range and sets ec, '2x' stops before the end, and 'inf' or 'nan' parse well
  // but are not finite.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
  if (!DropLeadingPlus(&text)) return std::nullopt;
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  // '2147483648' overflows and sets ec; '1.5' stops at the point, so ptr falls short of end.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Seventeen significant digits are enough to read back the same finite double. A long result such
// as -1.7976931348623157e+308 has 24 characters, well within the buffer.
std::string FormatDouble17(double value) {
  char buffer[64];
  auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  if (ec != std::errc()) return "nan";
  return std::string(buffer, ptr);
}

}  // namespace cli

/*
 * Converts numbers to and from text for the network records. Writers format into fixed stack
 * buffers, while readers pass through Parse, which takes one token and requires all of it to be a
 * number. Range checks are layered above that, from Read_Set_Size through Read_Int32 to a 64-bit
 * parse. Results are assigned only on success, so a failed read leaves the caller's variable
 * unchanged.
 */
#include "engine/record_io.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>

namespace record_io {
namespace {

constexpr int kMaxToken = 128;

bool Is_Space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the next token into buffer; its length in `length`. False (stream failed) at the end
// of the input or for a token too long to be a number.
bool Read_Token(std::istream& f, char (&buffer)[kMaxToken], int& length) {
  length = 0;
  std::istream::sentry sentry(f);  // skips white space; fails at the end of the input
  if (!sentry) return false;
  std::streambuf* in = f.rdbuf();
  for (;;) {
    const int c = in->sgetc();
    if (c == std::char_traits<char>::eof()) {
      // Reaching the end after some characters is not a failure: a final "12" without a newline
      // still parses.
      f.setstate(std::ios_base::eofbit);
      break;
    }
    // The delimiter is only peeked at, and stays in the buffer for the next read's sentry to skip.
    if (Is_Space(c)) break;
    if (length == kMaxToken) {
      f.setstate(std::ios_base::failbit);
      return false;
    }
    buffer[length++] = static_cast<char>(c);
    in->sbumpc();
  }
  return true;
}

// A leading '+' is accepted as formatted extraction does.
const char* Skip_Plus(const char* begin, const char* end) {
  // std::from_chars rejects a leading plus, so "+5" is passed on as "5". A lone "+" and "+-5" stay
  // whole and fail to parse.
  return (end - begin > 1 && *begin == '+' && begin[1] != '-') ? begin + 1 : begin;
}

template <class Number>
bool Parse(std::istream& f, Number& out) {
  char buffer[kMaxToken];
  int length = 0;
  if (!Read_Token(f, buffer, length)) return false;
  const char* end = buffer + length;
  const char* begin = Skip_Plus(buffer, end);
  Number value{};
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // "12x" stops at the x, leaving ptr short of end, and an out-of-range number sets ec; both fail.
  if (ec != std::errc() || ptr != end) {
    f.setstate(std::ios_base::failbit);
    return false;
  }
  out = value;
  return true;
}

}  // namespace

void Put_Double(std::ostream& f, double v) {
  char buffer[40];
  const int n = std::snprintf(buffer, sizeof buffer, "%.18g", v);
  f.write(buffer, n);
}

void Put_Id4(std::ostream& f, int32_t id) {
  char buffer[16];
  // Four is a minimum width: 7 is padded with three spaces, while 12345 takes five columns.
  const int n = std::snprintf(buffer, sizeof buffer, "%4d", static_cast<int>(id));
  f.write(buffer, n);
}

void Put_Int(std::ostream& f, int64_t v) {
  char buffer[24];
  const int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v));
  f.write(buffer, n);
}

bool Read_Int32(std::istream& f, int32_t& out) {
  int64_t value = 0;
  if (!Parse(f, value)) return false;
  // Parsing in 64 bits lets 3000000000 be read and then refused here instead of wrapping when
  // narrowed.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    f.setstate(std::ios_base::failbit);
    return false;
  }
  out = static_cast<int32_t>(value);
  return true;
}

bool Read_Double(std::istream& f, double& out) { return Parse(f, out); }

bool Read_Set_Size(std::istream& f, int32_t& out) {
  int32_t value = 0;
  if (!Read_Int32(f, value)) return false;
  if (value < 0 || value > kMaxSetSize) {
    f.setstate(std::ios_base::failbit);
    return false;
  }
  out = value;
  return true;
}

}  // namespace record_io

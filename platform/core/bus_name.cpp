#include "platform/core/bus_name.h"

namespace platform {
namespace {

constexpr std::string_view kPrefix = "io.halvane.signature.";
constexpr size_t kMaxBusNameLength = 255;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kApplicationPrefix = "application/";

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsKept(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-';
}

// True when the byte at `position` of a signature is written as itself: a bus name element
// may not start with a digit, so a leading digit is escaped too.
bool StaysLiteral(unsigned char c, size_t position) {
  return IsKept(c) && !(position == 0 && IsDigit(c));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower-case hex is not the canonical form
}

// A byte allowed after "application/" in a signature.
bool IsSignatureByte(unsigned char c) {
  return IsKept(c) || c == '.' || c == '_' || c == '+';
}

}  // namespace

bool IsApplicationSignature(std::string_view signature) {
  if (!signature.starts_with(kApplicationPrefix)) return false;
  const std::string_view subtype = signature.substr(kApplicationPrefix.size());
  if (subtype.empty()) return false;
  for (const char c : subtype) {
    if (!IsSignatureByte(static_cast<unsigned char>(c))) return false;
  }
  return BusNameForSignature(signature).has_value();
}

std::optional<std::string> BusNameForSignature(std::string_view signature) {
  if (signature.empty()) return std::nullopt;
  std::string name(kPrefix);
  for (size_t i = 0; i < signature.size(); ++i) {
    const auto c = static_cast<unsigned char>(signature[i]);
    if (StaysLiteral(c, i)) {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('_');
      name.push_back(kHexDigits[c >> 4]);
      name.push_back(kHexDigits[c & 0x0F]);
    }
    if (name.size() > kMaxBusNameLength) return std::nullopt;
  }
  return name;
}

std::optional<std::string> SignatureForBusName(std::string_view busName) {
  if (busName.size() > kMaxBusNameLength || !busName.starts_with(kPrefix)) return std::nullopt;
  const std::string_view escaped = busName.substr(kPrefix.size());
  if (escaped.empty()) return std::nullopt;
  std::string signature;
  for (size_t i = 0; i < escaped.size();) {
    const size_t position = signature.size();
    if (escaped[i] == '_') {
      if (i + 2 >= escaped.size()) return std::nullopt;  // '_' needs two hex digits
      const int high = HexValue(escaped[i + 1]);
      const int low = HexValue(escaped[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const auto c = static_cast<unsigned char>(high * 16 + low);
      // Only bytes the forward mapping escapes may appear escaped: one name per signature.
      if (StaysLiteral(c, position)) return std::nullopt;
      signature.push_back(static_cast<char>(c));
      i += 3;
    } else {
      const auto c = static_cast<unsigned char>(escaped[i]);
      if (!StaysLiteral(c, position)) return std::nullopt;
      signature.push_back(static_cast<char>(c));
      i += 1;
    }
  }
  return signature;
}

}  // namespace platform

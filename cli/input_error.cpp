/*
 * Words an input failure as source, line and reason, and escapes text for the terminal. ToString
 * does not escape; that is left to whoever prints it.
 */
#include "cli/input_error.h"

namespace cli {

std::string InputError::ToString() const {
  const std::string name = source == "-" ? std::string("<stdin>") : source;
  if (line <= 0) return name + ": " + reason;
  return name + ":" + std::to_string(line) + ": " + reason;
}

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    } else if (c1) {
      const auto next = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out.push_back(kHex[next >> 4]);
      out.push_back(kHex[next & 0x0F]);
    } else {
      out.push_back(char(c));
    }
  }
  return out;
}

}  // namespace cli

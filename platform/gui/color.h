#pragma once
// A colour as red, green, blue and alpha. Views are painted opaque: alpha is kept but not
// used for view colours.
#include <cstdint>

namespace platform::gui {

struct rgb_color {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  bool operator==(const rgb_color&) const = default;
};

}  // namespace platform::gui

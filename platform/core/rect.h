#pragma once
// An axis-aligned rectangle given by its edges, in window coordinates.

namespace platform {

struct Rect {
  float left = 0, top = 0, right = -1, bottom = -1;
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsValid() const { return right >= left && bottom >= top; }
  bool operator==(const Rect&) const = default;
};

}  // namespace platform

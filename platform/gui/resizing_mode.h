#pragma once
// Resizing modes: how a view follows when its parent (the window's content or a parent view)
// changes size. Each axis has its own rule, and a mode combines one of each with `|`:
//
//   horizontal  B_FOLLOW_LEFT        left edge keeps its distance to the parent's left edge
//               B_FOLLOW_RIGHT       right edge keeps its distance to the parent's right edge
//               B_FOLLOW_LEFT_RIGHT  both do: the view widens and narrows with the parent
//               B_FOLLOW_H_CENTER    the view's centre keeps its distance to the parent's centre
//   vertical    B_FOLLOW_TOP, B_FOLLOW_BOTTOM, B_FOLLOW_TOP_BOTTOM, B_FOLLOW_V_CENTER alike
//
// An axis without a rule follows the left or top edge, so 0 and B_FOLLOW_NONE mean
// B_FOLLOW_LEFT | B_FOLLOW_TOP. A view keeps its size on an axis unless it follows both edges.
#include <cstdint>

#include "platform/core/rect.h"

namespace platform::gui {

inline constexpr uint32_t B_FOLLOW_LEFT = 0x01;
inline constexpr uint32_t B_FOLLOW_RIGHT = 0x02;
inline constexpr uint32_t B_FOLLOW_LEFT_RIGHT = B_FOLLOW_LEFT | B_FOLLOW_RIGHT;
inline constexpr uint32_t B_FOLLOW_H_CENTER = 0x04;
inline constexpr uint32_t B_FOLLOW_TOP = 0x10;
inline constexpr uint32_t B_FOLLOW_BOTTOM = 0x20;
inline constexpr uint32_t B_FOLLOW_TOP_BOTTOM = B_FOLLOW_TOP | B_FOLLOW_BOTTOM;
inline constexpr uint32_t B_FOLLOW_V_CENTER = 0x40;
inline constexpr uint32_t B_FOLLOW_ALL = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM;
inline constexpr uint32_t B_FOLLOW_NONE = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// A parent's size, before or after a resize.
struct ParentSize {
  float width = 0;
  float height = 0;
  bool operator==(const ParentSize&) const = default;
};

// The frame of a view with `mode` after its parent went from `before` to `after`. The result
// may be narrower than nothing (right < left) when the parent shrank past the view; the widget
// then shows empty, and the frame comes back whole when the parent grows again.
Rect FollowParent(Rect frame, uint32_t mode, ParentSize before, ParentSize after);

}  // namespace platform::gui

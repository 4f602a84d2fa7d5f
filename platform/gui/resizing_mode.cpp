#include "platform/gui/resizing_mode.h"

namespace platform::gui {
namespace {

// Moves the edges `low` and `high` of one axis for a parent that grew by `grown`.
void FollowAxis(float& low, float& high, uint32_t axisMode, uint32_t lowBit, uint32_t highBit,
                uint32_t centerBit, float grown) {
  if (axisMode & centerBit) {
    low += grown / 2;
    high += grown / 2;
  } else if ((axisMode & highBit) && (axisMode & lowBit)) {
    high += grown;
  } else if (axisMode & highBit) {
    low += grown;
    high += grown;
  }
}

}  // namespace

Rect FollowParent(Rect frame, uint32_t mode, ParentSize before, ParentSize after) {
  FollowAxis(frame.left, frame.right, mode, B_FOLLOW_LEFT, B_FOLLOW_RIGHT, B_FOLLOW_H_CENTER,
             after.width - before.width);
  FollowAxis(frame.top, frame.bottom, mode, B_FOLLOW_TOP, B_FOLLOW_BOTTOM, B_FOLLOW_V_CENTER,
             after.height - before.height);
  return frame;
}

}  // namespace platform::gui

/*
 * Converts between edge rectangles and Qt geometries, rounding edges and not sizes, so that
 * neighbours sharing an edge still meet.
 */
#include "platform/gui/geometry.h"

#include <cmath>

namespace platform::gui {

QRect ToWidgetGeometry(const Rect& frame) {
  const int left = int(std::lround(frame.left));
  const int top = int(std::lround(frame.top));
  // Edges 10.4 and 20.6 round to 10 and 21, giving width 11; reversed edges give 0.
  const int width = std::max(0, int(std::lround(frame.right)) - left);
  const int height = std::max(0, int(std::lround(frame.bottom)) - top);
  return QRect(left, top, width, height);
}

Rect FromWidgetGeometry(const QRect& geometry) {
  // Adds the width because QRect::right() is one less than this edge.
  return Rect{float(geometry.x()), float(geometry.y()), float(geometry.x() + geometry.width()),
              float(geometry.y() + geometry.height())};
}

}  // namespace platform::gui

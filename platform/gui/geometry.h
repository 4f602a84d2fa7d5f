#pragma once
// The one mapping between rectangles given by their edges (left, top, right, bottom) and Qt
// widget geometries: width = right - left, height = bottom - top. Every placement of a
// window or view goes through it.
#include <QRect>

#include "platform/core/rect.h"

namespace platform::gui {

QRect ToWidgetGeometry(const Rect& frame);
Rect FromWidgetGeometry(const QRect& geometry);

}  // namespace platform::gui

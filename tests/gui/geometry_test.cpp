// Rectangles given by their edges become widget geometries with width = right - left.
#include <gtest/gtest.h>

#include "platform/gui/geometry.h"
#include "platform/gui/view.h"

namespace platform::gui {
namespace {

// Checks the conversion between edges and Qt's x, y, width and height both ways, then a view's
// frame.
TEST(GeometryTest, WidthAndHeightAreTheDifferencesOfTheEdges) {
  EXPECT_EQ(ToWidgetGeometry(Rect{5, 10, 150, 35}), QRect(5, 10, 145, 25));
  EXPECT_EQ(ToWidgetGeometry(Rect{0, 0, 0, 0}), QRect(0, 0, 0, 0));
  EXPECT_EQ(FromWidgetGeometry(QRect(5, 10, 145, 25)), (Rect{5, 10, 150, 35}));
}

// Moving keeps the 210 by 200 size, giving edges 230 and 410; resizing by 10 and -100 then gives
// 240 and 310.
TEST(GeometryTest, AViewKeepsItsFrameAndMovesAndResizesByIt) {
  View view(Rect{200, 200, 410, 400}, "v");
  EXPECT_EQ(view.Frame(), (Rect{200, 200, 410, 400}));
  EXPECT_EQ(view.Bounds(), (Rect{0, 0, 210, 200}));
  view.MoveTo(20, 210);
  view.ResizeBy(10, -100);
  EXPECT_EQ(view.Frame(), (Rect{20, 210, 240, 310}));
}

}  // namespace
}  // namespace platform::gui

// The trainer's layout operations on real controls (offscreen).
#include <gtest/gtest.h>

#include "platform/gui/button.h"
#include "platform/gui/text_control.h"
#include "platform/gui/view.h"
#include "trainer/gestion_vues.h"

namespace trainer {
namespace {

using platform::Rect;
using platform::gui::Button;
using platform::gui::View;

// Checks the geometry that the layout helper gives to real controls, by comparing frames in exact
// coordinates. Making a control anchors one of its corners to a point, and the list operations
// then resize or stack controls that already exist. Width and height are the plain differences of
// the edges, so a frame from 10 to 90 is 80 wide.
TEST(GestionVues, AMadeButtonLandsWithTheChosenCornerOnThePoint) {
  const GestionVues layout;
  struct Case {
    GestionVues::corner corner;
    bool leftAt20, topAt210;  // else: right at 20, bottom at 210
  };
  for (const Case& c : {Case{GestionVues::TopLeftCorner, true, true},
                        Case{GestionVues::BottomLeftCorner, true, false},
                        Case{GestionVues::TopRightCorner, false, true},
                        Case{GestionVues::BottomRightCorner, false, false}}) {
    SCOPED_TRACE(int(c.corner));
    auto button = layout.MakeButton("b", "Add Word", 1, {20, 210}, c.corner);
    const Rect f = button->Frame();
    // The width asked for is 1, but the test relies on no exact size: just the two edges that meet
    // in the chosen corner are fixed.
    EXPECT_GT(f.Width(), 0);
    EXPECT_EQ(c.leftAt20 ? f.left : f.right, 20);
    EXPECT_EQ(c.topAt210 ? f.top : f.bottom, 210);
  }
}

TEST(GestionVues, AlignStacksByPitchResizeToListMaxWidensAndASingleEntryStays) {
  const GestionVues layout;
  View parent(Rect{0, 0, 400, 400}, "parent");
  auto* a = parent.AddChild(std::make_unique<Button>(Rect{10, 20, 90, 44}, "a", "A", std::nullopt));
  auto* b = parent.AddChild(std::make_unique<Button>(Rect{200, 5, 250, 29}, "b", "B", std::nullopt));
  auto* c = parent.AddChild(std::make_unique<Button>(Rect{300, 300, 330, 324}, "c", "C", std::nullopt));

  layout.Align({a}, GestionVues::SideLeft, 39);
  EXPECT_EQ(a->Frame(), (Rect{10, 20, 90, 44}));

  // The widest entry, a with 80, sets the width for the others. Heights stay at 24, and the null
  // entry is skipped.
  layout.ResizeToListMax({a, nullptr, b, c}, GestionVues::DimWidth);
  for (View* v : {a, b, c}) {
    EXPECT_EQ(v->Frame().Width(), 80);
    EXPECT_EQ(v->Frame().Height(), 24);
  }
  // The first entry is the anchor: the others take its left edge, and their tops follow at 20 + 39
  // = 59 and 59 + 39 = 98. The null entry uses up no step, or c would land at 137.
  layout.Align({a, b, nullptr, c}, GestionVues::SideLeft, 39);
  EXPECT_EQ(a->Frame(), (Rect{10, 20, 90, 44}));
  EXPECT_EQ(b->Frame(), (Rect{10, 59, 90, 83}));
  EXPECT_EQ(c->Frame(), (Rect{10, 98, 90, 122}));

  // This alignment prints a trace to standard output, so capturing has to start before the call.
  testing::internal::CaptureStdout();
  layout.Align({a, b}, GestionVues::SideVCenter, 30);
  // The x printed is the middle of a, (10 + 90) / 2 = 50, and the y is its top.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Aligning along vcenter\nInitial position: Point(x:50.0, y:20.0)\n");
  // Centred on x = 50 with a width of 80, b starts at 10 again; its top is 20 + 30.
  EXPECT_EQ(b->Frame(), (Rect{10, 50, 90, 74}));
}

TEST(GestionVues, ATextControlIsWidenedButNeverNarrowed) {
  const GestionVues layout;
  // A width of 1 is below the preferred one, which therefore wins. The bottom edge stays on the
  // given point.
  auto narrow = layout.MakeTextControl("f", "Word :", "", {20, 190}, 1, GestionVues::BottomLeftCorner);
  float preferredWidth = 0, preferredHeight = 0;
  narrow->GetPreferredSize(&preferredWidth, &preferredHeight);
  EXPECT_EQ(narrow->Frame().Width(), preferredWidth);
  EXPECT_EQ(narrow->Frame().bottom, 190);

  auto wide = layout.MakeTextControl("f", "Word :", "", {20, 190}, preferredWidth + 100,
                                     GestionVues::BottomLeftCorner);
  EXPECT_EQ(wide->Frame().Width(), preferredWidth + 100);
  // The inner text view grows along, up to the right edge of the control. Its frame is in the
  // control's coordinates, hence the comparison with the width.
  EXPECT_EQ(wide->TextView()->Frame().right, wide->Frame().Width());
}

TEST(GestionVues, AViewIsSizedAroundItsChildrenWithTheMargin) {
  View view(Rect{0, 0, 10, 10}, "v");
  view.AddChild(std::make_unique<View>(Rect{20, 30, 300, 40}, "x"));
  view.AddChild(std::make_unique<View>(Rect{5, 100, 50, 312}, "y"));
  // The two extremes come from different children: the right edge 300 of x and the bottom 312 of
  // y. With the margin of 20 they give 320 by 332.
  GestionVues().ResizeAroundChildren(view, {20, 20});
  EXPECT_EQ(view.Frame().Width(), 320);
  EXPECT_EQ(view.Frame().Height(), 332);
}

}  // namespace
}  // namespace trainer

// Views following their window's resizes by their resizing modes, FrameResized, and the text
// rectangle of a plain text view.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/menu.h"
#include "platform/gui/plain_text_view.h"
#include "platform/gui/scroll_view.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

// A window that records the sizes FrameResized was called with.
class ResizeWindow : public Window {
 public:
  // The frame is 300 wide and 200 high (400 - 100 and 300 - 100); the expected frames below are
  // worked out from that size.
  ResizeWindow() : Window(Rect{100, 100, 400, 300}, "resizing", B_TITLED_WINDOW) {}
  // Keeps each call, repeated sizes too, so that a needless second call shows up in a comparison.
  void FrameResized(float width, float height) override { sizes.push_back({width, height}); }
  std::vector<ParentSize> sizes;
};

// The two ways a window gets a new size: through its own ResizeTo, or from outside on its Qt
// widget. Both must lead to the same frames and to a single FrameResized.
enum class ResizedBy { kResizeTo, kUser };

// The window grows by 100 across and 60 down. An edge that follows right or bottom moves by the
// whole growth, a centred view by half of it: H_CENTER takes left from 50 to 100, V_CENTER takes
// top from 40 to 70.
struct FollowCase {
  const char* name;
  uint32_t mode;
  Rect expected;  // the frame (50, 40, 150, 120) after the window went from 300 x 200 to 400 x 260
};

// Combine pairs the eleven modes with both ways of resizing, which gives 22 tests.
class FollowTest : public ::testing::TestWithParam<std::tuple<FollowCase, ResizedBy>> {
 protected:
  gui_test::WindowsCleanup cleanup_;
};

TEST_P(FollowTest, TheViewFollowsTheWindowByItsMode) {
  const auto& [c, by] = GetParam();
  auto* window = new ResizeWindow;
  View* view = window->AddChild(std::make_unique<View>(Rect{50, 40, 150, 120}, "v", c.mode));
  if (by == ResizedBy::kResizeTo) {
    window->ResizeTo(400, 260);
  } else {
    // Qt holds back the resize event of a hidden widget until it is shown, so the window has to be
    // visible first.
    window->Show();
    window->Widget()->resize(400, 260);  // as the window manager does for the user
  }
  // Checked before the event loop runs: the views must have moved by the time the resize returns,
  // whereas FrameResized may come later.
  EXPECT_EQ(view->Frame(), c.expected);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return !window->sizes.empty(); }));
  // Runs what is still waiting, so that a second call for the same resize would be recorded as
  // well.
  gui_test::DrainEvents();
  EXPECT_EQ(window->sizes, (std::vector<ParentSize>{{400, 260}}));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FollowTest,
    ::testing::Combine(
        ::testing::Values(
            FollowCase{"None", B_FOLLOW_NONE, {50, 40, 150, 120}},
            FollowCase{"Zero", 0, {50, 40, 150, 120}},
            FollowCase{"LeftOnly", B_FOLLOW_LEFT, {50, 40, 150, 120}},
            FollowCase{"RightTop", B_FOLLOW_RIGHT | B_FOLLOW_TOP, {150, 40, 250, 120}},
            FollowCase{"LeftRightTop", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, {50, 40, 250, 120}},
            FollowCase{"HCenter", B_FOLLOW_H_CENTER | B_FOLLOW_TOP, {100, 40, 200, 120}},
            FollowCase{"Bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, {50, 100, 150, 180}},
            FollowCase{"TopBottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, {50, 40, 150, 180}},
            FollowCase{"VCenter", B_FOLLOW_LEFT | B_FOLLOW_V_CENTER, {50, 70, 150, 150}},
            FollowCase{"RightBottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, {150, 100, 250, 180}},
            FollowCase{"All", B_FOLLOW_ALL, {50, 40, 250, 180}}),
        ::testing::Values(ResizedBy::kResizeTo, ResizedBy::kUser)),
    [](const auto& info) {
      // Each mode runs twice, and test names have to differ, hence the ending.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == ResizedBy::kUser ? "ByTheUser" : "ByResizeTo");
    });

TEST(FollowTest, ChildrenFollowTheirParentAsItFollowsTheWindow) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  View* box = window->AddChild(std::make_unique<View>(Rect{10, 10, 290, 190}, "box", B_FOLLOW_ALL));
  View* inner = box->AddChild(std::make_unique<View>(Rect{5, 5, 275, 175}, "inner", B_FOLLOW_ALL));
  View* corner = box->AddChild(
      std::make_unique<View>(Rect{200, 150, 270, 170}, "corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
  window->ResizeTo(350, 260);
  // The window grows by 50 and 60, and so does each view that follows all edges: the right edge of
  // box goes from 290 to 340, that of inner from 275 to 325. The corner keeps its size and moves
  // by the same amounts, from (200, 150) to (250, 210).
  EXPECT_EQ(box->Frame(), (Rect{10, 10, 340, 250}));
  EXPECT_EQ(inner->Frame(), (Rect{5, 5, 325, 235}));
  EXPECT_EQ(corner->Frame(), (Rect{250, 210, 320, 230}));
}

// Shrinking a window past a view that follows both edges and growing it back gives the view
// its frame back, though it could show no negative width meanwhile.
TEST(FollowTest, AViewSqueezedToNothingComesBackWhole) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  View* view = window->AddChild(std::make_unique<View>(Rect{50, 40, 250, 160}, "v", B_FOLLOW_ALL));
  View* child = view->AddChild(std::make_unique<View>(Rect{10, 10, 190, 110}, "c", B_FOLLOW_ALL));
  // The window loses 280 across, which puts the view's right edge at 250 - 280 = -30, left of its
  // left edge at 50. The widget can only show this as width 0, so a frame taken back from the
  // widget would have lost the real numbers.
  window->ResizeTo(20, 20);
  EXPECT_EQ(view->Widget()->width(), 0);
  EXPECT_EQ(child->Widget()->width(), 0);
  window->ResizeTo(300, 200);
  EXPECT_EQ(view->Frame(), (Rect{50, 40, 250, 160}));
  EXPECT_EQ(child->Frame(), (Rect{10, 10, 190, 110}));
}

TEST(MoveToTest, PutsTheFrameWhereFrameReportsIt) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  window->Show();
  window->MoveTo(50, 50);
  EXPECT_EQ(window->Frame().left, 50);
  EXPECT_EQ(window->Frame().top, 50);
  // A second move would reveal an offset that is added on each call.
  window->MoveTo(70, 90);
  EXPECT_EQ(window->Frame().left, 70);
  EXPECT_EQ(window->Frame().top, 90);
}

TEST(FrameResizedTest, IsCalledOncePerNewSizeAndNotForShowingTheWindow) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  window->Show();
  window->ResizeTo(300, 200);  // the size it has
  window->ResizeTo(500, 300);
  window->ResizeTo(500, 300);
  window->Widget()->resize(520, 310);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return window->sizes.size() >= 2; }));
  gui_test::DrainEvents();
  // Four resizes give two calls: the first and third ask for the size the window already has, and
  // showing it adds none.
  EXPECT_EQ(window->sizes, (std::vector<ParentSize>{{500, 300}, {520, 310}}));
}

// The document window's arrangement: a menu bar across the top, a text view in a scroll
// view filling the rest.
TEST(FollowTest, ADocumentWindowsMenuBarAndTextFollowTheWindow) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  auto* bar = window->AddChild(
      std::make_unique<MenuBar>(Rect{0, 0, 300, 20}, "menu_bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP));
  auto text = std::make_unique<PlainTextView>(Rect{0, 21, 286, 200}, "text_view",
                                              Rect{0, 0, 286, 179}, B_FOLLOW_ALL);
  // Taken before the move below, which leaves the unique_ptr empty.
  PlainTextView* textView = text.get();
  auto* scroll = window->AddChild(
      std::make_unique<ScrollView>("scroll_view", std::move(text), true, B_FOLLOW_ALL));
  window->ResizeTo(500, 400);
  EXPECT_EQ(bar->Frame(), (Rect{0, 0, 500, 20}));
  EXPECT_EQ(scroll->Frame(), (Rect{0, 21, 500, 400}));
  // The frame is in the scroll view's coordinates, so it starts at 0 and is 400 - 21 = 379 high.
  EXPECT_EQ(textView->Frame(), (Rect{0, 0, 500, 379}));
  // The text rectangle is the program's to change (FrameResized); the resize keeps it.
  EXPECT_EQ(textView->TextRect(), (Rect{0, 0, 286, 179}));
}

// The cast is unchecked and relies on the view's widget being a QPlainTextEdit.
QPlainTextEdit* EditOf(PlainTextView* view) { return static_cast<QPlainTextEdit*>(view->Widget()); }

// The widest line of the laid-out text.
qreal WidestLine(QPlainTextEdit* edit) {
  // Stays 0 if no block has been laid out, so events are drained before this is called.
  qreal widest = 0;
  for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
    for (int i = 0; i < block.layout()->lineCount(); ++i)
      widest = std::max(widest, block.layout()->lineAt(i).naturalTextWidth());
  return widest;
}

TEST(TextRectTest, TheTextStartsAtTheRectangleAndWrapsAtItsWidth) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  auto* view = window->AddChild(
      std::make_unique<PlainTextView>(Rect{0, 0, 300, 200}, "text", Rect{12, 6, 132, 190}));
  view->SetText("a few words that make a line far longer than the rectangle is wide");
  window->Show();
  gui_test::DrainEvents();
  QPlainTextEdit* edit = EditOf(view);
  EXPECT_EQ(edit->viewport()->geometry().topLeft(), QPoint(12, 6));
  EXPECT_EQ(edit->viewport()->width(), 120);
  // The text has no line end and so is a single block; more than one line in it can only come from
  // wrapping.
  EXPECT_GT(edit->document()->firstBlock().layout()->lineCount(), 1);
  EXPECT_LE(WidestLine(edit), 120);
  EXPECT_EQ(view->TextRect(), (Rect{12, 6, 132, 190}));

  view->SetTextRect(Rect{0, 0, 250, 190});
  gui_test::DrainEvents();
  EXPECT_EQ(edit->viewport()->geometry().topLeft(), QPoint(0, 0));
  // The rectangle is 250 wide and the view 300, so the rectangle sets the width.
  EXPECT_EQ(edit->viewport()->width(), 250);
  EXPECT_EQ(view->TextRect(), (Rect{0, 0, 250, 190}));

  // A view narrower than its text rectangle wraps at its own width.
  view->ResizeTo(100, 200);
  gui_test::DrainEvents();
  // The rectangle still asks for 250, but the view has only 100 to give.
  EXPECT_EQ(edit->viewport()->width(), 100);
}

TEST(TextRectTest, InAScrollViewTheRectangleLeavesRoomForTheScrollBar) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new ResizeWindow;
  auto text = std::make_unique<PlainTextView>(Rect{0, 0, 286, 200}, "text", Rect{0, 0, 200, 200});
  PlainTextView* view = text.get();
  window->AddChild(std::make_unique<ScrollView>("scroll", std::move(text)));
  window->Show();
  gui_test::DrainEvents();
  QPlainTextEdit* edit = EditOf(view);
  EXPECT_TRUE(edit->verticalScrollBar()->isVisible());
  // The rectangle's 200 fits beside the scroll bar in a view 286 wide, so it is used in full.
  EXPECT_EQ(edit->viewport()->width(), 200);
  view->SetTextRect(Rect{0, 0, 300, 200});  // wider than the room beside the scroll bar
  gui_test::DrainEvents();
  // QRect::right() is the last column inside, so one more is the first column past the text area.
  // It must be the scroll bar's left edge, mapped to the editor's coordinates: the text area ends
  // where the bar begins, with no gap or overlap.
  EXPECT_EQ(edit->viewport()->geometry().right() + 1,
            edit->verticalScrollBar()->mapTo(edit, QPoint(0, 0)).x());
}

}  // namespace
}  // namespace platform::gui

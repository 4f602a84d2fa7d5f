// A plain text view gives back exactly the bytes it was given, also when they are no UTF-8;
// text views paint on their view colour.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QPlainTextEdit>

#include "platform/gui/box.h"
#include "platform/gui/plain_text_view.h"
#include "platform/gui/text_view.h"
#include "platform/gui/window.h"
#include "gui_test_support.h"

namespace platform::gui {
namespace {

struct BytesCase {
  const char* name;
  std::string bytes;
};

class PlainTextBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PlainTextBytesTest, TextGivesBackTheBytesOfSetText) {
  PlainTextView view(Rect{0, 0, 300, 200}, "text", Rect{0, 0, 300, 200});
  view.SetText(GetParam().bytes);
  EXPECT_EQ(view.Text(), GetParam().bytes);
  EXPECT_FALSE(view.IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlainTextBytesTest,
    ::testing::Values(BytesCase{"Ascii", "two\nlines\twith a tab\n"},
                      BytesCase{"Utf8", "caf\xc3\xa9 \xe2\x82\xac\n"},
                      BytesCase{"Latin1", "caf\xe9 na\xefve\n"},
                      BytesCase{"BrokenUtf8", "\xff\xfe\xc3 half\n"},
                      BytesCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextBytesTest, TypingWhatLatin1CannotHoldSavesTheWholeTextAsUtf8) {
  PlainTextView view(Rect{0, 0, 300, 200}, "text", Rect{0, 0, 300, 200});
  view.SetText("caf\xe9");
  static_cast<QPlainTextEdit*>(view.Widget())->appendPlainText(QString::fromUtf8("\xe2\x82\xac"));
  EXPECT_EQ(view.Text(), "caf\xc3\xa9\n\xe2\x82\xac");
}

}  // namespace
}  // namespace platform::gui

namespace platform::gui {
namespace {

// The view colour is what the text is painted on, for both kinds of text view.
TEST(ViewColorTest, ATextViewPaintsItsTextOnItsViewColour) {
  gui_test::WindowsCleanup cleanup;
  auto* window = new Window(Rect{0, 0, 200, 100}, "colours", B_TITLED_WINDOW);
  // Inside a borderless box, whose style sheet makes Qt polish what it holds again.
  View* box = window->AddChild(std::make_unique<Box>(Rect{0, 0, 200, 100}, "box", B_NO_BORDER));
  View* text = box->AddChild(std::make_unique<TextView>(Rect{0, 0, 100, 40}, "text", Rect{0, 0, 100, 40}));
  View* plain = box->AddChild(
      std::make_unique<PlainTextView>(Rect{0, 50, 100, 90}, "plain", Rect{0, 0, 100, 40}));
  for (View* view : {text, plain}) view->SetViewColor({0, 30, 0, 255});
  window->Show();
  for (View* view : {text, plain}) {
    auto* area = static_cast<QAbstractScrollArea*>(view->Widget());
    EXPECT_EQ(area->viewport()->palette().color(QPalette::Base), QColor(0, 30, 0)) << view->Name();
  }
}

}  // namespace
}  // namespace platform::gui

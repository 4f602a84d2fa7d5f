// A plain text view gives back exactly the bytes it was given, whatever their line ends and
// characters, also when they are no UTF-8; an edit changes only the bytes of what was edited;
// the text keeps off the view's edges; text views paint on their view colour.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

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
                      BytesCase{"Empty", ""},
                      BytesCase{"CrLf", "Prix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nline\r\n"},
                      BytesCase{"LoneCr", "old\rmac\r"},
                      BytesCase{"MixedLineEnds", "a\r\nb\nc\rd\n\r"},
                      BytesCase{"NbspLatin1", "Prix\xa0: 10\xa0" "F\r\n"},
                      BytesCase{"LineAndParagraphSeparators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c"},
                      BytesCase{"Nul", std::string("a\0b\0", 4)},
                      BytesCase{"Bom", "\xef\xbb\xbfwith a mark\r\n"},
                      BytesCase{"TwoBoms", "\xef\xbb\xbf\xef\xbb\xbftwo marks"},
                      BytesCase{"BomOnly", "\xef\xbb\xbf"},
                      BytesCase{"OutsideTheBasicPlane", "\xf0\x9f\x98\x80\r\n"},
                      // Characters Qt's editor itself makes paragraph separators.
                      BytesCase{"FrameMarks", "a\xef\xb7\x90" "b\xef\xb7\x91\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextBytesTest, TypingWhatLatin1CannotHoldSavesTheWholeTextAsUtf8) {
  PlainTextView view(Rect{0, 0, 300, 200}, "text", Rect{0, 0, 300, 200});
  view.SetText("caf\xe9");
  static_cast<QPlainTextEdit*>(view.Widget())->appendPlainText(QString::fromUtf8("\xe2\x82\xac"));
  EXPECT_EQ(view.Text(), "caf\xc3\xa9\n\xe2\x82\xac");
}

// An edit in the view as typing makes it: at `position` in the text the view holds (one
// character per line end; -1 is the end), `removed` characters go and `inserted` comes.
struct EditCase {
  const char* name;
  std::string bytes;
  int position;
  int removed;
  QString inserted;
  std::string expected;
};

void MakeEdit(PlainTextView& view, int position, int removed, const QString& inserted) {
  QTextDocument* document = static_cast<QPlainTextEdit*>(view.Widget())->document();
  QTextCursor cursor(document);
  if (position < 0) cursor.movePosition(QTextCursor::End);
  else cursor.setPosition(position);
  if (removed > 0) cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
  cursor.insertText(inserted);
}

class PlainTextEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(PlainTextEditTest, AnEditChangesOnlyTheBytesOfWhatWasEdited) {
  PlainTextView view(Rect{0, 0, 300, 200}, "text", Rect{0, 0, 300, 200});
  view.SetText(GetParam().bytes);
  MakeEdit(view, GetParam().position, GetParam().removed, GetParam().inserted);
  EXPECT_TRUE(view.IsModified());
  EXPECT_EQ(view.Text(), GetParam().expected);
}

const char kPrices[] = "Prix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nline\r\n";

INSTANTIATE_TEST_SUITE_P(
    Edits, PlainTextEditTest,
    ::testing::Values(
        EditCase{"CrLfTypedInTheMiddle", kPrices, 4, 0, "!",
                 "Prix!\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nline\r\n"},
        EditCase{"CrLfNewLineAtTheEnd", kPrices, -1, 0, "more\n",
                 "Prix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nline\r\nmore\r\n"},
        EditCase{"LoneCrNewLine", "old\rmac\r", -1, 0, "new\n", "old\rmac\rnew\r"},
        EditCase{"MixedLineEndsAroundAnEdit", "a\r\nb\nc\rd", 4, 0, "x", "a\r\nb\nxc\rd"},
        EditCase{"NoLineEndYetGivesLf", "abc", -1, 0, "\n", "abc\n"},
        EditCase{"DeletedLineEnd", "a\r\nb\r\nc", 1, 1, "", "ab\r\nc"},
        EditCase{"LineEndReplacedByATypedOne", "a\r\nb\nc", 1, 1, "\n", "a\r\nb\nc"},
        EditCase{"NbspLatin1", "Prix\xa0: 10\xa0" "F\r\n", 0, 0, QString::fromUtf8("\xc3\xa9"),
                 "\xe9Prix\xa0: 10\xa0" "F\r\n"},
        EditCase{"NbspTyped", "a b\n", 1, 0, QString(QChar(0xa0)), "a\xc2\xa0 b\n"},
        // Shift+Return puts a line separator in the text: it is saved as a line end; the file's
        // own separators stay.
        EditCase{"SeparatorsKeptTypedLineSeparatorALineEnd",
                 "one\xe2\x80\xa8two\xe2\x80\xa9three\r\n", -1, 0,
                 QString("x") + QChar(0x2028), "one\xe2\x80\xa8two\xe2\x80\xa9three\r\nx\r\n"},
        EditCase{"Nul", std::string("a\0b", 3), 2, 0, "x", std::string("a\0xb", 4)},
        EditCase{"BrokenUtf8", "\xff\xfe rest\r\n", -1, 0, QString::fromUtf8("\xc3\xa9"),
                 "\xff\xfe rest\r\n\xe9"},
        EditCase{"Bom", "\xef\xbb\xbfwith a mark\r\n", 0, 0, "x", "\xef\xbb\xbfxwith a mark\r\n"},
        // Both faces share their first UTF-16 unit: the whole character is written again.
        EditCase{"OneFaceForAnother", "\xf0\x9f\x98\x80\r\n", 0, 2, QString::fromUtf8("\xf0\x9f\x98\x81"),
                 "\xf0\x9f\x98\x81\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainTextEditTest, AnEditAfterASaveLeavesWhatTheSavedOneKept) {
  PlainTextView view(Rect{0, 0, 300, 200}, "text", Rect{0, 0, 300, 200});
  view.SetText("a\r\nb\nc\r\n");
  MakeEdit(view, 0, 0, "x");
  ASSERT_EQ(view.Text(), "xa\r\nb\nc\r\n");
  view.MarkSaved();
  EXPECT_FALSE(view.IsModified());
  EXPECT_EQ(view.Text(), "xa\r\nb\nc\r\n");
  MakeEdit(view, -1, 0, "y");
  EXPECT_EQ(view.Text(), "xa\r\nb\nc\r\ny");
}

// The text keeps off the edges of its rectangle by the margin of Qt's own text editors.
TEST(PlainTextMarginTest, TheTextStartsOffTheTextRectanglesEdges) {
  PlainTextView view(Rect{0, 0, 200, 60}, "text", Rect{0, 0, 200, 60});
  view.SetText("||||");
  const QImage image = view.Widget()->grab().toImage();
  int left = image.width(), top = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  ASSERT_LT(left, image.width()) << "no text drawn";
  EXPECT_GE(left, 3);
  EXPECT_GE(top, 3);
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

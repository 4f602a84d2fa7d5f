// A plain text view gives back exactly the bytes it was given, also when they are no UTF-8.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "platform/gui/plain_text_view.h"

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

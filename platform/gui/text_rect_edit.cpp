#include "platform/gui/text_rect_edit.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace platform::gui {

TextRectEdit::TextRectEdit() {
  setFrameShape(QFrame::NoFrame);
  // The document keeps Qt's own margin (QTextDocument's default, as in Qt's text editors): the
  // text starts that far inside the text rectangle, never on the window's edge.
  // A scroll bar that came and went with the text would change the room the margins are
  // worked out for; a scroll view turns it on for good.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TextRectEdit::SetTextRect(QRectF rect) {
  text_rect_ = rect;
  ApplyMargins();
}

void TextRectEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  ApplyMargins();
}

void TextRectEdit::ApplyMargins() {
  // The room the text area has without margins: the widget less its frame and scroll bars.
  QRect room = contentsRect();
  if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    room.setWidth(room.width() - verticalScrollBar()->sizeHint().width());
  if (text_rect_.width() <= 0) {
    setViewportMargins(0, 0, 0, 0);
    return;
  }
  const int width = std::max(0, room.width());
  const int height = std::max(0, room.height());
  const int left = std::clamp(int(std::lround(text_rect_.left())), 0, width);
  const int top = std::clamp(int(std::lround(text_rect_.top())), 0, height);
  const int right = std::clamp(width - int(std::lround(text_rect_.right())), 0, width - left);
  setViewportMargins(left, top, right, 0);
}

}  // namespace platform::gui

#pragma once
// Internal to the window layer: a plain text editor whose text is laid out in a text
// rectangle. The rectangle becomes the margins of the text area (viewport): its left and top,
// and on the right whatever lies between the rectangle's right edge and the area's, so that
// lines wrap at the rectangle's width. The margins are worked out again on every resize.
#include <QPlainTextEdit>
#include <QRect>

namespace platform::gui {

class TextRectEdit : public QPlainTextEdit {
 public:
  TextRectEdit();

  // `rect` in the widget's coordinates; one without width lays the text out over the
  // whole area.
  void SetTextRect(QRectF rect);
  QRectF TextRect() const { return text_rect_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyMargins();

  QRectF text_rect_;
};

}  // namespace platform::gui

#include "platform/gui/plain_text_view.h"

#include <QStringDecoder>

#include "platform/gui/gui_codes.h"
#include "platform/gui/text_rect_edit.h"

namespace platform::gui {

PlainTextView::PlainTextView(Rect frame, std::string name, Rect textRect, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<TextRectEdit>(), resizingMode) {
  SetTextRect(textRect);
}

TextRectEdit* PlainTextView::Edit() const { return static_cast<TextRectEdit*>(Widget()); }

void PlainTextView::SetText(const std::string& text) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(QByteArrayView(text.data(), qsizetype(text.size())));
  latin1_ = utf8.hasError();
  if (latin1_) decoded = QString::fromLatin1(text.data(), qsizetype(text.size()));
  Edit()->setPlainText(decoded);
  Edit()->document()->setModified(false);
}

std::string PlainTextView::Text() const {
  const QString text = Edit()->toPlainText();
  if (latin1_) {
    // Characters typed since that Latin-1 cannot hold would be lost: then the whole text
    // goes out as UTF-8.
    bool fits = true;
    for (QChar c : text) fits = fits && c.unicode() < 0x100;
    if (fits) return text.toLatin1().toStdString();
  }
  return text.toStdString();
}

int32_t PlainTextView::TextLength() const { return int32_t(Text().size()); }

void PlainTextView::SetDoesUndo(bool undo) { Edit()->setUndoRedoEnabled(undo); }

void PlainTextView::Undo() { Edit()->undo(); }
void PlainTextView::Cut() { Edit()->cut(); }
void PlainTextView::Copy() { Edit()->copy(); }
void PlainTextView::Paste() { Edit()->paste(); }
void PlainTextView::SelectAll() { Edit()->selectAll(); }

void PlainTextView::SetTextRect(Rect textRect) {
  Edit()->SetTextRect(QRectF(QPointF(textRect.left, textRect.top),
                             QPointF(textRect.right, textRect.bottom)));
}

Rect PlainTextView::TextRect() const {
  const QRectF rect = Edit()->TextRect();
  return Rect{float(rect.left()), float(rect.top()), float(rect.right()), float(rect.bottom())};
}

bool PlainTextView::IsModified() const { return Edit()->document()->isModified(); }

void PlainTextView::MarkSaved() { Edit()->document()->setModified(false); }

void PlainTextView::MessageReceived(Message& message) {
  switch (message.what) {
    case B_UNDO: Undo(); return;
    case B_CUT: Cut(); return;
    case B_COPY: Copy(); return;
    case B_PASTE: Paste(); return;
    case B_SELECT_ALL: SelectAll(); return;
    default: View::MessageReceived(message);
  }
}

}  // namespace platform::gui

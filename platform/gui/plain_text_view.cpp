#include "platform/gui/plain_text_view.h"

#include <QPlainTextEdit>

#include "platform/gui/gui_codes.h"

namespace platform::gui {

PlainTextView::PlainTextView(Rect frame, std::string name, Rect textRect)
    : View(frame, std::move(name), std::make_unique<QPlainTextEdit>()) {
  Edit()->setFrameShape(QFrame::NoFrame);
  Edit()->document()->setDocumentMargin(0);
  SetTextRect(textRect);
}

QPlainTextEdit* PlainTextView::Edit() const { return static_cast<QPlainTextEdit*>(Widget()); }

void PlainTextView::SetText(const std::string& text) {
  Edit()->setPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
  Edit()->document()->setModified(false);
}

std::string PlainTextView::Text() const { return Edit()->toPlainText().toStdString(); }

int32_t PlainTextView::TextLength() const { return int32_t(Text().size()); }

void PlainTextView::SetDoesUndo(bool undo) { Edit()->setUndoRedoEnabled(undo); }

void PlainTextView::Undo() { Edit()->undo(); }
void PlainTextView::Cut() { Edit()->cut(); }
void PlainTextView::Copy() { Edit()->copy(); }
void PlainTextView::Paste() { Edit()->paste(); }
void PlainTextView::SelectAll() { Edit()->selectAll(); }

void PlainTextView::SetTextRect(Rect textRect) {
  text_rect_ = textRect;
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

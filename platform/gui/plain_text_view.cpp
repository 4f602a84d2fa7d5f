#include "platform/gui/plain_text_view.h"

#include <QTextDocument>

#include "platform/gui/gui_codes.h"
#include "platform/gui/text_rect_edit.h"

namespace platform::gui {

PlainTextView::PlainTextView(Rect frame, std::string name, Rect textRect, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<TextRectEdit>(), resizingMode) {
  SetTextRect(textRect);
}

TextRectEdit* PlainTextView::Edit() const { return static_cast<TextRectEdit*>(Widget()); }

void PlainTextView::SetText(const std::string& text) {
  document_ = DocumentBytes(text);
  Edit()->setPlainText(document_.Characters());
  // Read back from the editor rather than taken from Characters(), because loading turns line
  // breaks into U+2029 and Text() passes the raw text in that same form.
  document_.Held(Edit()->document()->toRawText());
  Edit()->document()->setModified(false);
}

std::string PlainTextView::Text() const {
  // The raw text keeps what toPlainText changes: no-break spaces, and U+2029 between lines.
  return document_.BytesFor(Edit()->document()->toRawText());
}

// Counts bytes, not characters: a UTF-8 "é" counts as 2. Each call rebuilds the whole text.
int32_t PlainTextView::TextLength() const { return int32_t(Text().size()); }

// Turning undo off also drops the history collected so far.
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

void PlainTextView::MarkSaved() {
  // What was saved is the document now, so that the next edit changes only its own bytes.
  const std::string saved = Text();
  const QString held = Edit()->document()->toRawText();
  // Replaced only after Text() has run, since Text() derives the bytes from the old document_. The
  // editor's text is not touched, so its undo history survives a save.
  document_ = DocumentBytes(saved);
  document_.Held(held);
  Edit()->document()->setModified(false);
}

void PlainTextView::SetChangeMessage(const Messenger& target, uint32_t what) {
  QObject::connect(Edit()->document(), &QTextDocument::contentsChanged, Edit(),
                   [target, what] { target.SendMessage(what); });
}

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

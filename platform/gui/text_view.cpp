/*
 * Puts a QTextEdit behind a View and keeps the wanted look in its own fields, since the editor
 * holds formats per character and per block. SetText, SetAlignment and SetFontAndColor end in
 * ApplyFormat, which writes those fields over the whole document. Two stored flags, editable and
 * selectable, together decide how the user can interact with the text.
 */
#include "platform/gui/text_view.h"

#include <QTextCursor>
#include <QTextEdit>

namespace platform::gui {

TextView::TextView(Rect frame, std::string name, Rect textRect, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<QTextEdit>(), resizingMode) {
  Edit()->setAcceptRichText(false);
  Edit()->setFrameShape(QFrame::NoFrame);
  Edit()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit()->document()->setDocumentMargin(0);
  // ApplyFormat writes font_ over the text, so it starts as the widget's own font.
  font_ = GetFont();
  SetTextRect(textRect);
}

QTextEdit* TextView::Edit() const { return static_cast<QTextEdit*>(Widget()); }

void TextView::SetText(const std::string& text) {
  Edit()->setPlainText(QString::fromStdString(text));
  ApplyFormat();
}

std::string TextView::Text() const { return Edit()->toPlainText().toStdString(); }

// Counts UTF-8 bytes, not characters: "é" gives 2.
int32_t TextView::TextLength() const { return int32_t(Text().size()); }

void TextView::MakeEditable(bool editable) {
  editable_ = editable;
  Edit()->setReadOnly(!editable);
  // setReadOnly sets interaction flags of its own, so they are worked out again from both stored
  // choices.
  MakeSelectable(selectable_);
}

bool TextView::IsEditable() const { return editable_; }

void TextView::MakeSelectable(bool selectable) {
  selectable_ = selectable;
  Qt::TextInteractionFlags flags = Qt::NoTextInteraction;
  // Editing includes selecting, so `selectable` has no effect here; it is stored and counts once
  // editing is turned off.
  if (editable_) flags = Qt::TextEditorInteraction;
  else if (selectable) flags = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
  Edit()->setTextInteractionFlags(flags);
}

bool TextView::IsSelectable() const { return selectable_; }

void TextView::SetAlignment(alignment align) {
  alignment_ = align;
  ApplyFormat();
}

void TextView::SetFontAndColor(const Font& font, rgb_color color) {
  font_ = font;
  color_ = color;
  ApplyFormat();
}

void TextView::ApplyFormat() {
  QTextCursor cursor(Edit()->document());
  cursor.select(QTextCursor::Document);
  QTextCharFormat characters;
  characters.setFont(font_.ToQFont());
  characters.setForeground(QColor(color_.red, color_.green, color_.blue));
  cursor.mergeCharFormat(characters);
  QTextBlockFormat block;
  block.setAlignment(alignment_ == B_ALIGN_CENTER  ? Qt::AlignHCenter
                     : alignment_ == B_ALIGN_RIGHT ? Qt::AlignRight
                                                   : Qt::AlignLeft);
  cursor.mergeBlockFormat(block);
  // Text typed next takes this format, also in an empty document, where the merge finds no
  // characters.
  Edit()->setCurrentCharFormat(characters);
}

void TextView::SetTextRect(Rect textRect) {
  text_rect_ = textRect;
  if (textRect.Width() > 0) {
    Edit()->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Wrapping uses the width alone, cut to whole pixels: 199.8 wraps at 199.
    Edit()->setLineWrapColumnOrWidth(int(textRect.Width()));
  } else {
    Edit()->setLineWrapMode(QTextEdit::WidgetWidth);
  }
}

}  // namespace platform::gui

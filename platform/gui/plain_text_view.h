#pragma once
// PlainTextView: the editing area of a document: plain text with its own undo, and the
// editing commands B_UNDO, B_CUT, B_COPY, B_PASTE and B_SELECT_ALL as messages. Text is UTF-8;
// bytes that are not valid UTF-8 are shown as replacement characters.
#include <string>

#include "platform/gui/view.h"

class QPlainTextEdit;

namespace platform::gui {

class PlainTextView : public View {
 public:
  PlainTextView(Rect frame, std::string name, Rect textRect);

  void SetText(const std::string& text);
  std::string Text() const;
  int32_t TextLength() const;
  void SetDoesUndo(bool undo);
  void Undo();
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  // Kept and given back; the text wraps at the view's width.
  void SetTextRect(Rect textRect);
  Rect TextRect() const { return text_rect_; }
  // Whether the text changed since the last SetText or MarkSaved.
  bool IsModified() const;
  void MarkSaved();

  void MessageReceived(Message& message) override;

 private:
  QPlainTextEdit* Edit() const;
  Rect text_rect_;
};

}  // namespace platform::gui

#pragma once
// PlainTextView: the editing area of a document: plain text with its own undo, and the
// editing commands B_UNDO, B_CUT, B_COPY, B_PASTE and B_SELECT_ALL as messages. Its text is
// a document's bytes: UTF-8, or Latin-1 when they are not valid UTF-8.
//
// The text rectangle (in the view's coordinates) is where the text is laid out: it starts at
// the rectangle's left and top and wraps at its width, whatever the view's width, as far as
// the view (less its scroll bar) has room. It does not change when the view is resized.
// The view has no scroll bar of its own; a ScrollView gives it one.
#include <string>

#include "platform/bus/messenger.h"
#include "platform/gui/document_bytes.h"
#include "platform/gui/view.h"

namespace platform::gui {

class TextRectEdit;

class PlainTextView : public View {
 public:
  PlainTextView(Rect frame, std::string name, Rect textRect,
                uint32_t resizingMode = B_FOLLOW_NONE);

  // The text's bytes: UTF-8 when they are valid UTF-8, otherwise each byte one character
  // (Latin-1). Text gives back exactly the bytes SetText was given, whatever they are (line
  // ends, no-break spaces, a byte-order mark); after an edit, the same bytes except where the
  // text was edited, which is written in the document's encoding with the document's line end.
  void SetText(const std::string& text);
  std::string Text() const;
  int32_t TextLength() const;
  void SetDoesUndo(bool undo);
  void Undo();
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  void SetTextRect(Rect textRect);
  Rect TextRect() const;
  // Whether the text changed since the last SetText or MarkSaved.
  bool IsModified() const;
  // Text() is on disk now: later edits are measured against it.
  void MarkSaved();
  // Each change of the text (an edit, SetText, an undo) sends `what` to `target`.
  void SetChangeMessage(const Messenger& target, uint32_t what);

  void MessageReceived(Message& message) override;

 private:
  TextRectEdit* Edit() const;
  DocumentBytes document_;  // the bytes the text stands for
};

}  // namespace platform::gui

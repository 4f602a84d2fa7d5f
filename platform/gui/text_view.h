#pragma once
// TextView: multi-line text, shown read-only or edited. One font and colour hold for the whole
// text (SetFontAndColor), and are kept when the text is replaced. The text rectangle sets the
// width the text wraps at.
#include <string>

#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/view.h"

class QTextEdit;

namespace platform::gui {

enum alignment { B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT };

class TextView : public View {
 public:
  TextView(Rect frame, std::string name, Rect textRect, uint32_t resizingMode = B_FOLLOW_NONE);

  void SetText(const std::string& text);
  std::string Text() const;
  int32_t TextLength() const;
  void MakeEditable(bool editable);
  bool IsEditable() const;
  void MakeSelectable(bool selectable);
  bool IsSelectable() const;
  void SetAlignment(alignment align);
  alignment Alignment() const { return alignment_; }
  // Font and colour of the whole text, now and after later SetText calls.
  void SetFontAndColor(const Font& font, rgb_color color);
  rgb_color TextColor() const { return color_; }
  void SetTextRect(Rect textRect);
  Rect TextRect() const { return text_rect_; }

 private:
  QTextEdit* Edit() const;
  void ApplyFormat();

  Rect text_rect_;
  alignment alignment_ = B_ALIGN_LEFT;
  Font font_;
  rgb_color color_{0, 0, 0, 255};
  bool editable_ = true;
  bool selectable_ = true;
};

}  // namespace platform::gui

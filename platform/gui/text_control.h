#pragma once
// TextControl: a label and a one-line editing field. The field is a view of its own
// (TextView()), where key messages arrive and key filters go. Enter in the field clicks the
// window's default button when that button is enabled, and does nothing otherwise.
//
// The field is laid out at the divider (the label's width) and keeps its own width when the
// control is resized; ResizeToPreferred lays both out at their preferred sizes.
#include <optional>
#include <string>

#include "platform/gui/control.h"

class QLabel;
class QLineEdit;

namespace platform::gui {

class TextControl : public Control {
 public:
  TextControl(Rect frame, std::string name, const std::string& label, const std::string& text,
              std::optional<platform::Message> message, uint32_t resizingMode = B_FOLLOW_NONE);

  std::string Text() const;
  void SetText(const std::string& text);
  void SetLabel(const std::string& label);
  std::string Label() const;
  // The editing line.
  View* TextView() const { return line_; }
  // Where the field starts, from the control's left edge.
  void SetDivider(float divider);
  float Divider() const;

  void GetPreferredSize(float* width, float* height) const override;
  void ResizeToPreferred() override;

 protected:
  QWidget* FocusWidget() const override;

 private:
  QLineEdit* Line() const;
  QLabel* label_;
  View* line_;
};

}  // namespace platform::gui

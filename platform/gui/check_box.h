#pragma once
// CheckBox: a box with a label; a click toggles its value (0 or 1) and then invokes it.
// SetValue changes the value without invoking.
#include <optional>
#include <string>

#include "platform/gui/control.h"

class QCheckBox;

namespace platform::gui {

class CheckBox : public Control {
 public:
  CheckBox(Rect frame, std::string name, const std::string& label,
           std::optional<platform::Message> message, uint32_t resizingMode = B_FOLLOW_NONE);

  int32_t Value() const;
  void SetValue(int32_t value);
  void SetLabel(const std::string& label);
  std::string Label() const;

 private:
  QCheckBox* Box() const;
};

}  // namespace platform::gui

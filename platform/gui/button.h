#pragma once
// Button: a push button that invokes its message when clicked. One button of a window may be
// its default button, which Enter in a text field of the window clicks.
#include <optional>
#include <string>

#include "platform/gui/control.h"

class QPushButton;

namespace platform::gui {

class Button : public Control {
 public:
  Button(Rect frame, std::string name, const std::string& label,
         std::optional<platform::Message> message, uint32_t resizingMode = B_FOLLOW_NONE);

  void SetLabel(const std::string& label);
  std::string Label() const;
  // Makes this button the window's default button (or takes that from it).
  void MakeDefault(bool isDefault);
  bool IsDefault() const;
  // Clicks the button: invokes it when it is enabled. Gives whether it was invoked.
  bool Click();

 private:
  friend class Window;
  void ShowAsDefault(bool isDefault);
  QPushButton* Push() const;
};

}  // namespace platform::gui

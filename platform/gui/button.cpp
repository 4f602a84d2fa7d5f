/*
 * Ties a QPushButton to the invoking of Control and leaves the choice of default button to the
 * window. A click on the widget and a call of Click both end in Invoke, while IsDefault asks the
 * window, so no flag is kept here.
 */
#include "platform/gui/button.h"

#include <QPushButton>

#include "platform/gui/window.h"

namespace platform::gui {

Button::Button(Rect frame, std::string name, const std::string& label,
               std::optional<platform::Message> message, uint32_t resizingMode)
    : Control(frame, std::move(name), std::make_unique<QPushButton>(QString::fromStdString(label)),
              resizingMode) {
  SetMessage(std::move(message));
  // Otherwise a button inside a QDialog could become the default by taking focus, without the
  // window's choice.
  Push()->setAutoDefault(false);
  QObject::connect(Push(), &QPushButton::clicked, Push(), [this] { Invoke(); });
}

QPushButton* Button::Push() const { return static_cast<QPushButton*>(Widget()); }

void Button::SetLabel(const std::string& label) { Push()->setText(QString::fromStdString(label)); }

std::string Button::Label() const { return Push()->text().toStdString(); }

void Button::MakeDefault(bool isDefault) {
  if (Window() == nullptr) return;
  // Passing false clears the default when this button holds it and leaves another button's claim
  // alone.
  if (isDefault)
    Window()->SetDefaultButton(this);
  else if (Window()->DefaultButton() == this)
    Window()->SetDefaultButton(nullptr);
}

bool Button::IsDefault() const { return Window() != nullptr && Window()->DefaultButton() == this; }

bool Button::Click() {
  if (!IsEnabled()) return false;
  Invoke();
  return true;
}

void Button::ShowAsDefault(bool isDefault) { Push()->setDefault(isDefault); }

}  // namespace platform::gui

/*
 * Keeps the value solely in the QCheckBox: reads and writes go straight to the widget, and the
 * connection made in the constructor carries a user's click to Invoke.
 */
#include "platform/gui/check_box.h"

#include <QCheckBox>

namespace platform::gui {

CheckBox::CheckBox(Rect frame, std::string name, const std::string& label,
                   std::optional<platform::Message> message, uint32_t resizingMode)
    : Control(frame, std::move(name), std::make_unique<QCheckBox>(QString::fromStdString(label)),
              resizingMode) {
  SetMessage(std::move(message));
  // `clicked` comes from the user only, after the toggle.
  QObject::connect(Box(), &QCheckBox::clicked, Box(), [this] { Invoke(); });
}

// The cast holds because the constructor hands Control a QCheckBox.
QCheckBox* CheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }

int32_t CheckBox::Value() const { return Box()->isChecked() ? 1 : 0; }

// Any nonzero value checks the box, so 5 reads back as 1. setChecked does not emit `clicked`, so
// nothing is invoked.
void CheckBox::SetValue(int32_t value) { Box()->setChecked(value != 0); }

void CheckBox::SetLabel(const std::string& label) { Box()->setText(QString::fromStdString(label)); }

std::string CheckBox::Label() const { return Box()->text().toStdString(); }

}  // namespace platform::gui

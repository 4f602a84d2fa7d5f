/*
 * Shows a QGroupBox as a View: the constructor turns the border style into the widget's look, and
 * the label is kept in the widget's title.
 */
#include "platform/gui/box.h"

#include <QGroupBox>

namespace platform::gui {

Box::Box(Rect frame, std::string name, border_style border, uint32_t resizingMode)
    : View(frame, std::move(name), std::make_unique<QGroupBox>(), resizingMode), border_(border) {
  auto* group = static_cast<QGroupBox*>(Widget());
  group->setFlat(border != B_FANCY_BORDER);
  // B_PLAIN_BORDER stops at the flat look; B_NO_BORDER needs this as well.
  if (border == B_NO_BORDER) group->setStyleSheet(QStringLiteral("QGroupBox { border: none; }"));
}

void Box::SetLabel(const std::string& label) {
  static_cast<QGroupBox*>(Widget())->setTitle(QString::fromStdString(label));
}

std::string Box::Label() const { return static_cast<QGroupBox*>(Widget())->title().toStdString(); }

}  // namespace platform::gui

#include "platform/gui/scroll_view.h"

#include <QAbstractScrollArea>

namespace platform::gui {
namespace {

Rect Widened(Rect frame, bool vertical) {
  if (vertical) frame.right += kScrollBarWidth;
  return frame;
}

}  // namespace

ScrollView::ScrollView(std::string name, std::unique_ptr<View> target, bool vertical)
    : View(Widened(target->Frame(), vertical), std::move(name)) {
  target_ = AddChild(std::move(target));
  target_->MoveTo(0, 0);
  target_->ResizeTo(Bounds().Width(), Bounds().Height());
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target_->Widget()))
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // The target fills the scroll view when the window resizes it.
  target_->Widget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

}  // namespace platform::gui

#include "platform/gui/scroll_view.h"

#include <QAbstractScrollArea>

namespace platform::gui {
namespace {

Rect Widened(Rect frame, bool vertical) {
  if (vertical) frame.right += kScrollBarWidth;
  return frame;
}

}  // namespace

ScrollView::ScrollView(std::string name, std::unique_ptr<View> target, bool vertical,
                       uint32_t resizingMode)
    : View(Widened(target->Frame(), vertical), std::move(name), resizingMode) {
  target_ = AddChild(std::move(target));
  // The scroll bar first: a text area works out the room for its text when it is resized.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(target_->Widget()))
    area->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  target_->MoveTo(0, 0);
  target_->ResizeTo(Bounds().Width(), Bounds().Height());
  target_->SetResizingMode(B_FOLLOW_ALL);
}

}  // namespace platform::gui

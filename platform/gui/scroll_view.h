#pragma once
// ScrollView: a view around one target view that gives it a vertical scroll bar. The scroll
// view takes the target's frame widened by the scroll bar (kScrollBarWidth); the target keeps
// its size and sits at the scroll view's origin, and the scroll bar the target's widget draws
// (a text area scrolls itself) fills the extra width.
#include <memory>
#include <string>

#include "platform/gui/view.h"

namespace platform::gui {

inline constexpr float kScrollBarWidth = 14;

class ScrollView : public View {
 public:
  // The target always fills the scroll view: it is given B_FOLLOW_ALL.
  ScrollView(std::string name, std::unique_ptr<View> target, bool vertical = true,
             uint32_t resizingMode = B_FOLLOW_NONE);
  View* Target() const { return target_; }

 private:
  View* target_;
};

}  // namespace platform::gui

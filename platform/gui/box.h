#pragma once
// Box: a view that groups others, with a border and an optional label.
#include <string>

#include "platform/gui/view.h"

namespace platform::gui {

enum border_style { B_FANCY_BORDER, B_PLAIN_BORDER, B_NO_BORDER };

class Box : public View {
 public:
  Box(Rect frame, std::string name, border_style border = B_FANCY_BORDER,
      uint32_t resizingMode = B_FOLLOW_NONE);

  void SetLabel(const std::string& label);
  std::string Label() const;
  border_style Border() const { return border_; }

 private:
  border_style border_;
};

}  // namespace platform::gui

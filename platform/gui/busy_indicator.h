#pragma once
// BusyIndicator: a bar that moves to and fro while work of unknown length goes on.
#include "platform/gui/view.h"

namespace platform::gui {

class BusyIndicator : public View {
 public:
  BusyIndicator(Rect frame, std::string name);
};

}  // namespace platform::gui

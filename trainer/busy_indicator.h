#pragma once
// BusyIndicator: a bar that moves to and fro while work of unknown length goes on (the
// window layer has no such control; this one is a view over Qt's indeterminate bar).
#include "platform/gui/view.h"

namespace trainer {

class BusyIndicator : public platform::gui::View {
 public:
  BusyIndicator(platform::Rect frame, std::string name);
};

}  // namespace trainer

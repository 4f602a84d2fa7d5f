#pragma once
// Control: a view that invokes its message when the user works it. Without a target of its
// own it sends to its window.
#include "platform/gui/invoker.h"
#include "platform/gui/view.h"

namespace platform::gui {

class Control : public View, public Invoker {
 public:
  using View::View;

 protected:
  Messenger DefaultTarget() const override;
};

}  // namespace platform::gui

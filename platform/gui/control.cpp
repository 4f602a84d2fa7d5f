/*
 * Supplies the fallback target, looked up at each call: the window, or an empty Messenger while
 * there is none.
 */
#include "platform/gui/control.h"

#include "platform/gui/window.h"

namespace platform::gui {

Messenger Control::DefaultTarget() const {
  return Window() != nullptr ? Messenger(static_cast<platform::Looper*>(Window())) : Messenger();
}

}  // namespace platform::gui

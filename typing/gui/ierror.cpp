/*
 * Puts the prefix before the caller's text and waits in Go until the alert is answered.
 */
#include "typing/gui/ierror.h"

#include "platform/gui/alert.h"

namespace typing {

void ierror(const std::string& message) {
  platform::gui::Alert alert("Internal Error", STR_IERROR + message, "OK", nullptr, nullptr,
                             platform::gui::B_WIDTH_AS_USUAL, platform::gui::B_STOP_ALERT);
  alert.Go();
}

}  // namespace typing

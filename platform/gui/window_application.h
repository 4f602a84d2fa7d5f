#pragma once
// WindowApplication: the application of a program with windows. Construct it after the
// QApplication. A quit request (B_QUIT_REQUESTED, or a lost bus by default) asks the open
// windows' QuitRequested one after another, in the order they were made: each window that
// agrees quits at once; the first that refuses (or is busy in a handler of its own, e.g. in a
// modal alert) stops the quit, and the program goes on with the windows left. A session bus
// that cannot be reached is shown in an alert (kBusUnreachableText), not only on standard error.
#include <string>

#include "platform/bus/application.h"

namespace platform::gui {

// The first line of the alert shown when the session bus cannot be reached; the bus's own
// reason and what to do follow it.
inline constexpr const char* kBusUnreachableText = "The session bus (D-Bus) cannot be reached:";

class WindowApplication : public Application {
 public:
  explicit WindowApplication(std::string signature);
  // Destroys the windows still alive.
  ~WindowApplication() override;

  bool QuitRequested() override;
  // Without the session bus the program cannot work: a modal alert tells the person why
  // before Run gives 1 (the title is the program's name).
  void BusUnreachable(const std::string& reason) override;
};

}  // namespace platform::gui

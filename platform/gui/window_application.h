#pragma once
// WindowApplication: the application of a program with windows. Construct it after the
// QApplication. A quit request (B_QUIT_REQUESTED, or a lost bus by default) asks the open
// windows' QuitRequested one after another, in the order they were made: each window that
// agrees quits at once; the first that refuses (or is busy in a handler of its own, e.g. in a
// modal alert) stops the quit, and the program goes on with the windows left.
#include <string>

#include "platform/application.h"

namespace platform::gui {

class WindowApplication : public Application {
 public:
  explicit WindowApplication(std::string signature);
  // Destroys the windows still alive.
  ~WindowApplication() override;

  bool QuitRequested() override;
};

}  // namespace platform::gui

/*
 * Ties the program's life to its windows: a quit request goes through AskToQuit on each open
 * window until one refuses, and whatever is left is destroyed with the application.
 */
#include "platform/gui/window_application.h"

#include "platform/gui/alert.h"
#include "platform/gui/window.h"

namespace platform::gui {

WindowApplication::WindowApplication(std::string signature) : Application(std::move(signature)) {}

// Runs before the base destructor, so the windows go while the Application part still exists.
WindowApplication::~WindowApplication() { Window::DestroyAll(); }

bool WindowApplication::QuitRequested() {
  // Walks a copy of the list, which stays valid as windows agree and quit.
  for (Window* window : Window::OpenWindows())
    if (!window->AskToQuit()) return false;
  return true;
}

void WindowApplication::BusUnreachable(const std::string& reason) {
  Alert("", std::string(kBusUnreachableText) + "\n" + reason +
                "\n\nThis program talks to the others over that bus. Start it from a desktop "
                "session, or start a bus for it (dbus-run-session).",
        "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT)
      .Go();
}

}  // namespace platform::gui

#include "platform/gui/window_application.h"

#include "platform/gui/window.h"

namespace platform::gui {

WindowApplication::WindowApplication(std::string signature) : Application(std::move(signature)) {}

WindowApplication::~WindowApplication() { Window::DestroyAll(); }

bool WindowApplication::QuitRequested() {
  for (Window* window : Window::OpenWindows())
    if (!window->AskToQuit()) return false;
  return true;
}

}  // namespace platform::gui

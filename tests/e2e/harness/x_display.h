#pragma once
// A connection to the test's X server: finding windows by title, giving them the keyboard
// focus, clicking, and the screen's pixels. Keys are typed by key_typist.h.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/status.h"
#include "wait.h"

class QImage;
struct _XDisplay;

namespace e2e {

// An X window (Xlib's Window), without Xlib's macros in the headers that Qt code includes.
using WindowId = unsigned long;

// A window's place on the screen.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class XDisplay {
 public:
  // Connects to the display named like DISPLAY (":3"); nullptr when it cannot.
  static std::unique_ptr<XDisplay> Open(const std::string& name);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  _XDisplay* Raw() const { return display_; }

  // The first viewable window whose title is exactly `title`.
  std::optional<WindowId> FindWindow(const std::string& title);
  // Every viewable window with this title (a dialog and the question it asks may share one).
  std::vector<WindowId> FindWindows(const std::string& title);
  // Waits until FindWindow finds one.
  std::optional<WindowId> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout = kWait);
  // Whether the window exists and is viewable.
  bool Viewable(WindowId window);
  // Waits until the window is viewable (true) / no longer viewable or gone (true).
  bool WaitUntilViewable(WindowId window, std::chrono::milliseconds timeout = kWait);
  bool WaitUntilGone(WindowId window, std::chrono::milliseconds timeout = kWait);
  // The window's title ("" when it has none or is gone).
  std::string Title(WindowId window);
  // The class part of its WM_CLASS (what docks match to a desktop entry's StartupWMClass).
  std::string WmClass(WindowId window);
  // Where the window is on the screen.
  std::optional<ScreenRect> Geometry(WindowId window);

  // Raises the window and gives it the keyboard focus; waits until the server reports it.
  platform::status_t Focus(WindowId window, std::chrono::milliseconds timeout = kWait);
  // Moves the pointer to (x, y) on the screen and clicks the left button.
  void Click(int x, int y);

  // Waits until the window's pixels differ from what the screen showed at its place in
  // `screenBefore` (a Capture() taken before the window was asked for): the program has drawn
  // it. Without a compositing window manager a window that has just been mapped shows what
  // lay beneath it until its program paints it.
  bool WaitUntilDrawn(WindowId window, const QImage& screenBefore, std::chrono::milliseconds timeout = kWait);

  // The pixels of the whole screen, or of one window; a null image when they cannot be read.
  QImage Capture();
  QImage Capture(WindowId window);

 private:
  explicit XDisplay(_XDisplay* display) : display_(display) {}
  std::optional<WindowId> FindIn(WindowId parent, const std::string& title);
  void CollectIn(WindowId parent, const std::string& title, std::vector<WindowId>* found);
  QImage CaptureArea(WindowId drawable, int width, int height);

  _XDisplay* display_;
};

}  // namespace e2e

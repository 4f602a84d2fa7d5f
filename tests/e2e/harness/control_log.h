#pragma once
// Reading the controls of the programs' windows. When the environment variable
// COGITRON_CONTROL_LOG names a file (the session sets it), every shown window appends one line
// there when it shows and after each change of its controls' places, sizes or enabling:
//
//   {"window":12582919,"title":"toto","controls":[{"name":"Add Pattern","label":"Login",
//    "kind":"button","x":5,"y":45,"width":90,"height":30,"enabled":true}]}
//
// Rectangles are in the window's coordinates, so that a click lands on a control wherever the
// window is. The latest line of a window is its current state.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appended_lines.h"
#include "platform/core/status.h"
#include "wait.h"
#include "x_display.h"

namespace e2e {

struct Control {
  std::string name;   // the view's name ("Add Pattern")
  std::string label;  // what the user reads ("Login")
  std::string kind;   // "button", "check_box" or "text_control"
  ScreenRect rect;    // in the window's coordinates
  bool enabled = false;
};

struct WindowControls {
  unsigned long window = 0;
  std::string title;
  std::vector<Control> controls;

  // The control with this view name; nullptr when there is none.
  const Control* Find(const std::string& name) const;
  // Whether the control `name` exists and is enabled.
  bool Enabled(const std::string& name) const;
  // "title: name (label) on|off, ..." on one line, for failure messages.
  std::string Describe() const;
};

// Parses one line of the log; nullopt when it is not such an object.
std::optional<WindowControls> ParseControlLine(const std::string& line);

class ControlLog {
 public:
  explicit ControlLog(std::string path) : lines_(std::move(path)) {}
  const std::string& Path() const { return lines_.Path(); }

  // How many lines have been logged so far: a mark for WaitFor's `since`.
  size_t Count();
  // The latest line of the window titled `title`; nullopt when it has none.
  std::optional<WindowControls> Latest(const std::string& title);
  // Waits until the window titled `title` has logged a line at or after the mark `since` and its
  // latest line satisfies `condition`; that line, or nullopt when the time ran out.
  std::optional<WindowControls> WaitFor(const std::string& title,
                                        const std::function<bool(const WindowControls&)>& condition,
                                        size_t since = 0, std::chrono::milliseconds timeout = kWait);
  // Waits for the first line of the window titled `title`, at or after the mark `since`, that
  // satisfies `condition`, whichever lines came after it: its index (a mark for the next wait),
  // or nullopt when the time ran out. For a sequence of states that may pass quickly.
  std::optional<size_t> WaitForLine(const std::string& title,
                                    const std::function<bool(const WindowControls&)>& condition,
                                    size_t since = 0, std::chrono::milliseconds timeout = kWait);

 private:
  void ReadNewLines();
  // The index of the latest line of `title`, or -1.
  long LatestIndex(const std::string& title) const;

  AppendedLines lines_;
  std::vector<WindowControls> logged_;
};

// Clicks the middle of the control `name` of a logged window once the window is viewable.
// B_NAME_NOT_FOUND when the window has no such control, B_TIMED_OUT when it did not show.
platform::status_t ClickControl(XDisplay& display, const WindowControls& window, const std::string& name,
                                std::chrono::milliseconds timeout = kWait);

}  // namespace e2e

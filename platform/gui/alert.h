#pragma once
// Alert: a modal message with up to three buttons. Go shows it and runs a nested event loop
// until a button is pressed, and gives that button's index (0, 1 or 2). The window title,
// text and button labels are shown exactly as given (an empty title shows the program name).
// An alert with one button is also dismissed by Escape or its close box (index 0); one with
// more buttons only by a button.
//
// While Go runs, other loopers go on receiving their messages; the looper that called Go
// receives none until its handler returns (docs/gui.md).
//
// Test seams: a responder installed with SetResponder answers every alert instead of showing
// it. When the environment variable COGITRON_ALERT_LOG names a file, every alert appends one
// JSON line there once it is on screen, with its window and the places of its buttons
// (alert_log.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::gui {

enum alert_type { B_EMPTY_ALERT, B_INFO_ALERT, B_IDEA_ALERT, B_WARNING_ALERT, B_STOP_ALERT };
enum button_width { B_WIDTH_AS_USUAL, B_WIDTH_FIXED, B_WIDTH_FROM_WIDEST };

// What an alert shows.
struct AlertContent {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  alert_type type = B_INFO_ALERT;
  button_width width = B_WIDTH_AS_USUAL;
  int32_t default_button = 0;  // the button Enter presses
  bool operator==(const AlertContent&) const = default;
};

class Alert {
 public:
  using Responder = std::function<int32_t(const AlertContent&)>;

  Alert(const std::string& title, const std::string& text, const char* button0,
        const char* button1 = nullptr, const char* button2 = nullptr,
        button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);

  // The button Enter presses (the first one unless set; an index without a button: the first).
  void SetDefaultButton(int32_t index);
  // Shows the alert modally; the index of the button pressed.
  int32_t Go();
  const AlertContent& Content() const { return content_; }

  // Installs the process-wide responder (main thread; empty: show alerts again). Gives the
  // one it replaces.
  static Responder SetResponder(Responder responder);

 private:
  AlertContent content_;
};

// The line COGITRON_ALERT_LOG gets for `content` when a responder answers it (without the
// line break): not shown, so with window 0 and no places for its buttons (alert_log.h).
std::string AlertLogLine(const AlertContent& content);

}  // namespace platform::gui

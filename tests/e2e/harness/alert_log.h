#pragma once
// Reading the alerts the programs show. When the environment variable COGITRON_ALERT_LOG names
// a file, the window layer appends one line per alert once it is on screen, a JSON object:
//
//   {"title":"Add menu alert","text":"Learning phase finished !\nNow, you can test the result.",
//    "window":12582919,"buttons":[{"label":"Good !","x":214,"y":88,"width":80,"height":30}]}
//
// "window" is the alert's X window; each button's rectangle is in that window's coordinates,
// so that a click lands on it wherever the window is.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "appended_lines.h"
#include "platform/core/status.h"
#include "wait.h"
#include "x_display.h"

namespace e2e {

struct AlertButton {
  std::string label;
  ScreenRect rect;  // in the alert window's coordinates
};

struct Alert {
  std::string title;
  std::string text;
  unsigned long window = 0;
  std::vector<AlertButton> buttons;

  // The button with this label; nullptr when there is none.
  const AlertButton* Button(const std::string& label) const;
  // "title | text | [button, ...]" on one line, for failure messages.
  std::string Describe() const;
};

// Parses one line of the log; nullopt when it is not such an object.
std::optional<Alert> ParseAlertLine(const std::string& line);

class AlertLog {
 public:
  explicit AlertLog(std::string path) : lines_(std::move(path)) {}
  const std::string& Path() const { return lines_.Path(); }

  // The next alert after those already returned, waiting until one is logged.
  std::optional<Alert> Next(std::chrono::milliseconds timeout = kWait);
  // Every alert logged so far, also those already returned.
  std::vector<Alert> All();

 private:
  // Reads complete lines that have been added since the last read.
  void ReadNewLines();

  AppendedLines lines_;
  std::vector<Alert> alerts_;
  size_t returned_ = 0;
};

// Clicks the button `label` of a logged window once the window is on screen. B_NAME_NOT_FOUND
// when it has no such button, B_TIMED_OUT when the window did not show.
platform::status_t ClickButton(XDisplay& display, const Alert& alert, const std::string& label,
                               std::chrono::milliseconds timeout = kWait);

// Clicks the alert's button `label` once the alert window is on screen and waits until the
// window has gone. B_NAME_NOT_FOUND when it has no such button, B_TIMED_OUT when the window did
// not show or did not go.
platform::status_t Answer(XDisplay& display, const Alert& alert, const std::string& label,
                          std::chrono::milliseconds timeout = kWait);

}  // namespace e2e

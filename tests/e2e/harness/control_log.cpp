/*
 * Follows the state of the programs' windows through the control log and clicks their controls.
 * ControlLog appends each parsed line to `logged_` and never removes one, so an index into it
 * stays valid and serves as a mark in time. A test typically takes a mark with Count, acts, waits
 * with WaitFor or WaitForLine for a line from that mark on, and hands a logged window to
 * ClickControl.
 */
#include "control_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

// The first match wins; the pointer leads into `controls` and is valid only while they are
// unchanged.
const Control* WindowControls::Find(const std::string& name) const {
  for (const Control& control : controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

bool WindowControls::Enabled(const std::string& name) const {
  const Control* control = Find(name);
  // A missing control gives false as well, so false alone does not tell it from a disabled one.
  return control != nullptr && control->enabled;
}

std::string WindowControls::Describe() const {
  std::string description = title + ":";
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control& control = controls[i];
    description += (i > 0 ? ", " : " ") + control.name + " (" + control.label + ") " +
                   (control.enabled ? "on" : "off");
  }
  return description;
}

std::optional<WindowControls> ParseControlLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  // Only the title and the array are required. Other missing fields become 0, an empty string or,
  // for `enabled`, false.
  if (!object.value("title").isString() || !object.value("controls").isArray()) return std::nullopt;
  WindowControls window;
  window.window = static_cast<unsigned long>(object.value("window").toDouble());
  window.title = object.value("title").toString().toStdString();
  for (const QJsonValue& value : object.value("controls").toArray()) {
    const QJsonObject control = value.toObject();
    window.controls.push_back({control.value("name").toString().toStdString(),
                               control.value("label").toString().toStdString(),
                               control.value("kind").toString().toStdString(),
                               {control.value("x").toInt(), control.value("y").toInt(),
                                control.value("width").toInt(), control.value("height").toInt()},
                               control.value("enabled").toBool()});
  }
  return window;
}

void ControlLog::ReadNewLines() {
  for (const std::string& line : lines_.ReadNew()) {
    // A line that does not parse gets no index: marks count the parsed lines only.
    if (std::optional<WindowControls> window = ParseControlLine(line)) logged_.push_back(std::move(*window));
  }
}

size_t ControlLog::Count() {
  ReadNewLines();
  return logged_.size();
}

long ControlLog::LatestIndex(const std::string& title) const {
  // The index is signed so that the loop can end below zero; an unsigned one would wrap around.
  for (long i = long(logged_.size()) - 1; i >= 0; --i) {
    if (logged_[size_t(i)].title == title) return i;
  }
  return -1;
}

std::optional<WindowControls> ControlLog::Latest(const std::string& title) {
  ReadNewLines();
  const long index = LatestIndex(title);
  if (index < 0) return std::nullopt;
  return logged_[size_t(index)];
}

std::optional<WindowControls> ControlLog::WaitFor(const std::string& title,
                                                  const std::function<bool(const WindowControls&)>& condition,
                                                  size_t since, std::chrono::milliseconds timeout) {
  std::optional<WindowControls> found;
  WaitUntil(
      [&] {
        ReadNewLines();
        const long index = LatestIndex(title);
        // The test for -1 comes first, because the cast to size_t would turn it into a huge index.
        // Only the latest line is tried, so a state that came and went between two polls is
        // missed; WaitForLine is for those.
        if (index < 0 || size_t(index) < since || !condition(logged_[size_t(index)])) return false;
        found = logged_[size_t(index)];
        return true;
      },
      timeout);
  return found;
}

std::optional<size_t> ControlLog::WaitForLine(const std::string& title,
                                             const std::function<bool(const WindowControls&)>& condition,
                                             size_t since, std::chrono::milliseconds timeout) {
  std::optional<size_t> found;
  // Kept across the polls, so each line is looked at once and none is skipped, however many arrive
  // together.
  size_t next = since;
  WaitUntil(
      [&] {
        ReadNewLines();
        for (; next < logged_.size(); ++next) {
          if (logged_[next].title == title && condition(logged_[next])) {
            // The index is that of the matching line itself. A next wait that must not find this
            // line again has to start at the index plus one.
            found = next;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

// The rectangle comes from the line passed in, so a window whose controls have moved since needs
// its latest line. Whether the control is enabled is not checked.
platform::status_t ClickControl(XDisplay& display, const WindowControls& window, const std::string& name,
                                std::chrono::milliseconds timeout) {
  const Control* control = window.Find(name);
  if (control == nullptr) return platform::B_NAME_NOT_FOUND;
  if (!display.WaitUntilViewable(window.window, timeout)) return platform::B_TIMED_OUT;
  const std::optional<ScreenRect> frame = display.Geometry(window.window);
  if (!frame) return platform::B_TIMED_OUT;
  // A window at 100,200 with a control at 5,45 of 90 by 30 is clicked at 150,260.
  display.Click(frame->x + control->rect.x + control->rect.width / 2,
                frame->y + control->rect.y + control->rect.height / 2);
  return platform::B_OK;
}

}  // namespace e2e

/*
 * Turns the lines of the alert log into Alert values and answers alerts with mouse clicks.
 * AlertLog parses what was added to the log and keeps the alerts in order; Next hands them out one
 * by one, and a test passes one on to Answer, which clicks through ClickButton and then waits for
 * the window to go.
 */
#include "alert_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace e2e {

// The first match wins. The pointer leads into `buttons` and is valid only while this alert exists
// and its buttons are unchanged.
const AlertButton* Alert::Button(const std::string& label) const {
  for (const AlertButton& button : buttons) {
    if (button.label == label) return &button;
  }
  return nullptr;
}

std::string Alert::Describe() const {
  std::string description = title + " | " + text + " | [";
  for (size_t i = 0; i < buttons.size(); ++i) description += (i > 0 ? ", " : "") + buttons[i].label;
  return description + "]";
}

std::optional<Alert> ParseAlertLine(const std::string& line) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  // Only these three are required; a missing window or button field becomes 0 or an empty string.
  if (!object.value("title").isString() || !object.value("text").isString() ||
      !object.value("buttons").isArray()) {
    return std::nullopt;
  }
  Alert alert;
  alert.title = object.value("title").toString().toStdString();
  alert.text = object.value("text").toString().toStdString();
  alert.window = static_cast<unsigned long>(object.value("window").toDouble());
  for (const QJsonValue& value : object.value("buttons").toArray()) {
    const QJsonObject button = value.toObject();
    alert.buttons.push_back({button.value("label").toString().toStdString(),
                             {button.value("x").toInt(), button.value("y").toInt(),
                              button.value("width").toInt(), button.value("height").toInt()}});
  }
  return alert;
}

void AlertLog::ReadNewLines() {
  for (const std::string& line : lines_.ReadNew()) {
    // A line that does not parse is dropped for good, since ReadNew has already moved past it.
    if (std::optional<Alert> alert = ParseAlertLine(line)) alerts_.push_back(std::move(*alert));
  }
}

std::optional<Alert> AlertLog::Next(std::chrono::milliseconds timeout) {
  const bool logged = WaitUntil(
      [&] {
        ReadNewLines();
        return returned_ < alerts_.size();
      },
      timeout);
  if (!logged) return std::nullopt;
  // `returned_` is the index of the next alert to hand out. A timeout leaves it alone, so an alert
  // logged late goes to the next call.
  return alerts_[returned_++];
}

// Does not move `returned_`: Next still returns the alerts first read here.
std::vector<Alert> AlertLog::All() {
  ReadNewLines();
  return alerts_;
}

platform::status_t ClickButton(XDisplay& display, const Alert& alert, const std::string& label,
                               std::chrono::milliseconds timeout) {
  const AlertButton* button = alert.Button(label);
  if (button == nullptr) return platform::B_NAME_NOT_FOUND;
  if (!display.WaitUntilViewable(alert.window, timeout)) return platform::B_TIMED_OUT;
  const std::optional<ScreenRect> frame = display.Geometry(alert.window);
  if (!frame) return platform::B_TIMED_OUT;
  // The middle of the button, in screen coordinates: a window at 100,50 with a button at 214,88 of
  // 80 by 30 is clicked at 354,153.
  display.Click(frame->x + button->rect.x + button->rect.width / 2,
                frame->y + button->rect.y + button->rect.height / 2);
  return platform::B_OK;
}

platform::status_t Answer(XDisplay& display, const Alert& alert, const std::string& label,
                          std::chrono::milliseconds timeout) {
  const platform::status_t clicked = ClickButton(display, alert, label, timeout);
  if (clicked != platform::B_OK) return clicked;
  // This wait gets the whole timeout again, after the one in ClickButton.
  return display.WaitUntilGone(alert.window, timeout) ? platform::B_OK : platform::B_TIMED_OUT;
}

}  // namespace e2e

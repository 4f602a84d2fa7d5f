#include "platform/gui/alert.h"

#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "platform/gui/alert_log.h"

namespace platform::gui {
namespace {

// Buttons of B_WIDTH_FIXED alerts are at least this wide.
constexpr int kFixedButtonWidth = 100;

Alert::Responder& CurrentResponder() {
  static Alert::Responder* const responder = new Alert::Responder;
  return *responder;
}

QMessageBox::Icon IconOf(alert_type type) {
  switch (type) {
    case B_INFO_ALERT:
    case B_IDEA_ALERT: return QMessageBox::Information;
    case B_WARNING_ALERT: return QMessageBox::Warning;
    case B_STOP_ALERT: return QMessageBox::Critical;
    case B_EMPTY_ALERT: break;
  }
  return QMessageBox::NoIcon;
}

int32_t Show(const AlertContent& content) {
  QMessageBox box;
  // The title names the window, so that a test driving real windows finds it.
  box.setWindowTitle(AlertWindowTitle(content));
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(content.text));
  box.setIcon(IconOf(content.type));
  std::vector<QPushButton*> buttons;
  for (const std::string& label : content.buttons)
    buttons.push_back(box.addButton(QString::fromStdString(label), QMessageBox::AcceptRole));
  if (buttons.size() == 1) box.setEscapeButton(buttons.front());
  if (!buttons.empty())
    box.setDefaultButton(size_t(content.default_button) < buttons.size()
                             ? buttons[size_t(content.default_button)]
                             : buttons.front());
  // Sizes are those of the polished buttons (the style's font and margins), so that a
  // minimum width never cuts a label.
  int widest = 0;
  for (QPushButton* button : buttons) {
    button->ensurePolished();
    widest = std::max(widest, button->sizeHint().width());
  }
  for (QPushButton* button : buttons) {
    const int own = button->sizeHint().width();
    if (content.width == B_WIDTH_FROM_WIDEST) button->setMinimumWidth(widest);
    if (content.width == B_WIDTH_FIXED) button->setMinimumWidth(std::max(kFixedButtonWidth, own));
  }
  LogAlertWhenShown(box);
  box.exec();
  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return pressed == buttons.end() ? 0 : int32_t(pressed - buttons.begin());
}

}  // namespace

Alert::Alert(const std::string& title, const std::string& text, const char* button0,
             const char* button1, const char* button2, button_width width, alert_type type) {
  content_.title = title;
  content_.text = text;
  for (const char* label : {button0, button1, button2}) {
    if (label == nullptr) break;
    content_.buttons.emplace_back(label);
  }
  content_.type = type;
  content_.width = width;
}

void Alert::SetDefaultButton(int32_t index) { content_.default_button = index; }

int32_t Alert::Go() {
  // A copy: the responder may replace itself while it answers.
  if (const Responder responder = CurrentResponder()) {
    AppendAnsweredAlertToLog(content_);
    return responder(content_);
  }
  return Show(content_);
}

Alert::Responder Alert::SetResponder(Responder responder) {
  Responder previous = std::move(CurrentResponder());
  CurrentResponder() = std::move(responder);
  return previous;
}

}  // namespace platform::gui

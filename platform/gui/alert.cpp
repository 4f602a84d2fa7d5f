#include "platform/gui/alert.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform::gui {
namespace {

// Buttons of B_WIDTH_FIXED alerts are at least this wide.
constexpr int kFixedButtonWidth = 100;

Alert::Responder& CurrentResponder() {
  static Alert::Responder* const responder = new Alert::Responder;
  return *responder;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\t') escaped += "\\t";
    else escaped += c;
  }
  return escaped;
}

void AppendToLog(const AlertContent& content) {
  const char* path = std::getenv("COGITRON_ALERT_LOG");
  if (path == nullptr || *path == '\0') return;
  std::FILE* log = std::fopen(path, "a");
  if (log == nullptr) return;  // a log that cannot be written never keeps an alert away
  const std::string line = AlertLogLine(content) + "\n";
  std::fwrite(line.data(), 1, line.size(), log);
  std::fclose(log);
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
  const QString title = content.title.empty() ? QGuiApplication::applicationDisplayName()
                                              : QString::fromStdString(content.title);
  box.setWindowTitle(title);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(content.text));
  box.setIcon(IconOf(content.type));
  std::vector<QPushButton*> buttons;
  for (const std::string& label : content.buttons)
    buttons.push_back(box.addButton(QString::fromStdString(label), QMessageBox::AcceptRole));
  if (buttons.size() == 1) box.setEscapeButton(buttons.front());
  int widest = 0;
  for (QPushButton* button : buttons) widest = std::max(widest, button->sizeHint().width());
  for (QPushButton* button : buttons) {
    if (content.width == B_WIDTH_FROM_WIDEST) button->setMinimumWidth(widest);
    if (content.width == B_WIDTH_FIXED) button->setMinimumWidth(kFixedButtonWidth);
  }
  box.exec();
  const auto pressed = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  return pressed == buttons.end() ? 0 : int32_t(pressed - buttons.begin());
}

}  // namespace

std::string AlertLogLine(const AlertContent& content) {
  std::string line = Escaped(content.title) + "\t" + Escaped(content.text);
  for (const std::string& button : content.buttons) line += "\t" + Escaped(button);
  return line;
}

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

int32_t Alert::Go() {
  AppendToLog(content_);
  // A copy: the responder may replace itself while it answers.
  if (const Responder responder = CurrentResponder()) return responder(content_);
  return Show(content_);
}

Alert::Responder Alert::SetResponder(Responder responder) {
  Responder previous = std::move(CurrentResponder());
  CurrentResponder() = std::move(responder);
  return previous;
}

}  // namespace platform::gui

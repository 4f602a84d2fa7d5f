/*
 * Writes alerts to the log as single JSON lines. A box about to be shown gets an event filter that
 * waits for its first Show event and then queues the writing; an alert answered by a responder has
 * its line built from the content and appended at once. Both ways build their lines with
 * ButtonEntry and LogLine, so the fields are the same.
 */
#include "platform/gui/alert_log.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMetaObject>

#include "platform/gui/log_file.h"

namespace platform::gui {
namespace {

// JSON numbers are doubles in Qt, which hold whole numbers exactly up to 2^53.
QByteArray LogLine(const QString& title, const QString& text, double window,
                   const QJsonArray& buttons) {
  return QJsonDocument(QJsonObject{{"title", title},
                                   {"text", text},
                                   {"window", window},
                                   {"buttons", buttons}})
      .toJson(QJsonDocument::Compact);
}

QJsonObject ButtonEntry(const QString& label, QRect rect) {
  return QJsonObject{{"label", label},
                     {"x", rect.x()},
                     {"y", rect.y()},
                     {"width", rect.width()},
                     {"height", rect.height()}};
}

// Writes the box's line once, after its first Show event has been handled.
class ShownAlertLogger : public QObject {
 public:
  // Being a child of the box, the logger is deleted with it, so box_ stays valid for the filter.
  explicit ShownAlertLogger(QMessageBox& box) : QObject(&box), box_(box) {
    box.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && !logged_) {
      logged_ = true;
      // A filter sees the event before the box does, when the buttons may not be placed yet. The
      // queued call runs once control is back in the event loop, and is dropped if the logger is
      // gone by then.
      QMetaObject::invokeMethod(
          this, [this] { AppendLogLine(kAlertLogVariable, ShownAlertLogLine(box_)); },
          Qt::QueuedConnection);
    }
    // False passes the event on to the box.
    return false;
  }

 private:
  QMessageBox& box_;
  bool logged_ = false;
};

}  // namespace

QString AlertWindowTitle(const AlertContent& content) {
  return content.title.empty() ? QGuiApplication::applicationDisplayName()
                               : QString::fromStdString(content.title);
}

QByteArray ShownAlertLogLine(const QMessageBox& box) {
  QJsonArray buttons;
  // A button's own position is relative to its direct parent, so mapTo converts it to the box's
  // coordinates.
  for (QAbstractButton* button : box.buttons())
    buttons.append(ButtonEntry(button->text(), QRect(button->mapTo(&box, QPoint(0, 0)), button->size())));
  return LogLine(box.windowTitle(), box.text(), double(box.winId()), buttons);
}

void LogAlertWhenShown(QMessageBox& box) {
  if (LogIsOn(kAlertLogVariable)) new ShownAlertLogger(box);  // a Qt child of the box
}

std::string AlertLogLine(const AlertContent& content) {
  QJsonArray buttons;
  for (const std::string& label : content.buttons)
    buttons.append(ButtonEntry(QString::fromStdString(label), QRect(0, 0, 0, 0)));
  return LogLine(AlertWindowTitle(content), QString::fromStdString(content.text), 0, buttons)
      .toStdString();
}

void AppendAnsweredAlertToLog(const AlertContent& content) {
  AppendLogLine(kAlertLogVariable, QByteArray::fromStdString(AlertLogLine(content)));
}

}  // namespace platform::gui

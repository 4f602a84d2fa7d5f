#include "alert_log_writer.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>

namespace e2e_standin {
namespace {

void AppendLine(const QByteArray& line) {
  QFile file(qEnvironmentVariable("COGITRON_ALERT_LOG"));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  // One write, so that a reader never sees half a line followed by another program's line.
  file.write(line + '\n');
}

// Writes the box's line after its first Show event has been handled: the box sizes itself
// and places its buttons while handling that event.
class ShownLogger : public QObject {
 public:
  explicit ShownLogger(QMessageBox& box) : QObject(&box), box_(box) { box.installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      QMetaObject::invokeMethod(this, [this] { AppendLine(AlertLogLine(box_)); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QMessageBox& box_;
};

}  // namespace

QByteArray AlertLogLine(const QMessageBox& box) {
  QJsonArray buttons;
  for (QAbstractButton* button : box.buttons()) {
    const QPoint topLeft = button->mapTo(&box, QPoint(0, 0));
    buttons.append(QJsonObject{{"label", button->text()},
                               {"x", topLeft.x()},
                               {"y", topLeft.y()},
                               {"width", button->width()},
                               {"height", button->height()}});
  }
  return QJsonDocument(QJsonObject{{"title", box.windowTitle()},
                                   {"text", box.text()},
                                   {"window", double(box.winId())},
                                   {"buttons", buttons}})
      .toJson(QJsonDocument::Compact);
}

void LogWhenShown(QMessageBox& box) {
  if (qEnvironmentVariableIsEmpty("COGITRON_ALERT_LOG")) return;
  new ShownLogger(box);
}

}  // namespace e2e_standin

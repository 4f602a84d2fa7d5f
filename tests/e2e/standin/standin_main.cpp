// e2e_standin: a small window program for developing and checking the end-to-end harness
// without the real programs. A line edit records every key press and release with the time
// the window system gave it; Enter shows an alert with two buttons.
//
// usage: e2e_standin KEY_LOG
// KEY_LOG receives one line per event: "press KEY MS", "release KEY MS" (KEY the typed
// character, or "Return"), then "alert TEXT" when the alert opens and "answered LABEL" when
// a button closed it. "Good !" ends the program with exit code 0; "Again" empties the field.
#include <QApplication>
#include <cstdio>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/gui/alert_log.h"

namespace {

class KeyTimingWindow : public QWidget {
 public:
  explicit KeyTimingWindow(const QString& keyLogPath) : log_(keyLogPath) {
    setWindowTitle("E2E stand-in");
    log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&field_);
    field_.installEventFilter(this);
    field_.setFocus();
    resize(360, 80);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    const bool press = event->type() == QEvent::KeyPress;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString name = enter ? QString("Return") : key->text();
    Log(QString("%1 %2 %3").arg(press ? "press" : "release", name).arg(key->timestamp()));
    if (enter && press) {
      // After this event has been handled, so that the release reaches the log first when
      // the alert takes the keyboard.
      QMetaObject::invokeMethod(this, [this] { ShowAlert(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void ShowAlert() {
    const QString text = "You typed:\n" + field_.text();
    QMessageBox box(QMessageBox::Information, "Add menu alert", text, QMessageBox::NoButton, this);
    QPushButton* again = box.addButton("Again", QMessageBox::RejectRole);
    QPushButton* good = box.addButton("Good !", QMessageBox::AcceptRole);
    box.setDefaultButton(good);
    platform::gui::LogAlertWhenShown(box);
    Log("alert " + field_.text());
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    Log("answered " + (clicked != nullptr ? clicked->text() : QString("none")));
    if (clicked == good) QApplication::exit(0);
    if (clicked == again) field_.clear();
  }

  void Log(const QString& line) { log_.write((line + '\n').toUtf8()); }

  QFile log_;
  QLineEdit field_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: e2e_standin KEY_LOG\n", stderr);
    return 2;
  }
  KeyTimingWindow window(QString::fromLocal8Bit(argv[1]));
  window.show();
  return app.exec();
}

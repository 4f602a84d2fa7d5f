#pragma once
// Helpers of the window tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <vector>

#include "platform/gui/window.h"

namespace gui_test {

// Runs the event loop until `done` holds; false when it did not within 10 s (a hang guard,
// not a timing assertion).
template <typename Done>
bool ProcessEventsUntil(Done done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Handles every message already queued (each delivery posts the next one).
inline void DrainEvents() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The JSON lines of a log file the window layer appended to (none when it does not exist).
inline std::vector<QJsonObject> JsonLines(const QString& path) {
  QFile file(path);
  std::vector<QJsonObject> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  return lines;
}

// Destroys the windows a test left.
struct WindowsCleanup {
  ~WindowsCleanup() { platform::gui::Window::DestroyAll(); }
};

}  // namespace gui_test

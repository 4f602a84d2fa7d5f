#pragma once
// One program the test started in its session; ends it when destroyed.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "wait.h"

namespace e2e {

class Program {
 public:
  // Starts `executable`; its standard output and error go to the test's own.
  Program(const QString& executable, const QStringList& arguments, const QProcessEnvironment& environment);
  // Asks the program to end (SIGTERM), and kills it when it does not end in time.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  bool Running() const { return process_.state() != QProcess::NotRunning; }
  qint64 Pid() const { return process_.processId(); }
  // Waits for the program to end by itself; its exit code, or nullopt when it did not end in
  // time or crashed.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kWait);

 private:
  QProcess process_;
  bool started_ = false;
};

}  // namespace e2e

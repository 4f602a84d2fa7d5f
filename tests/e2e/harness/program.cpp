/*
 * Ties a child process to the lifetime of an object: the constructor blocks until the process has
 * started or the wait runs out, and the destructor blocks until it is gone or has been killed.
 */
#include "program.h"

namespace e2e {

Program::Program(const QString& executable, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
  process_.setProgram(executable);
  process_.setArguments(arguments);
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedChannels);
  process_.start();
  started_ = process_.waitForStarted(int(kWait.count()));
}

Program::~Program() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(10000)) {
    process_.kill();
    process_.waitForFinished(10000);
  }
}

std::optional<int> Program::WaitForExit(std::chrono::milliseconds timeout) {
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(int(timeout.count()))) {
    return std::nullopt;
  }
  // A crashed process has finished too, but its exit code means nothing, so it gives nullopt like
  // a timeout.
  if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}

}  // namespace e2e

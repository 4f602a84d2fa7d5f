/*
 * Runs a cogitron as a child process for a benchmark. Start launches it and polls the bus until
 * its name appears; Stop sends a quit message and falls back to a kill. Both go by the signature,
 * not the process id, so no other cogitron may own the name before Start.
 */
#include "bench/bench_server.h"

#include <QProcessEnvironment>
#include <QThread>

#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"

namespace bench {

bool ServerRuns() { return !platform::roster::GetAppList(protocol::COGITRON_SIG).empty(); }

bool BenchServer::Start(const QString& dataHome) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_DATA_HOME", dataHome);
  process_.setProcessEnvironment(environment);
  process_.setProgram(COGITRON_EXE);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.start();
  if (!process_.waitForStarted()) return false;
  // Until it owns its name, or has ended (at most 30 s).
  for (int tries = 0; tries < 6000; ++tries) {
    if (ServerRuns()) return true;
    if (process_.state() == QProcess::NotRunning) return false;
    QThread::msleep(5);
  }
  return false;
}

void BenchServer::Stop(int waitMs) {
  platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
  if (!process_.waitForFinished(waitMs)) process_.kill();
  // Collects the child after a kill as well; returns at once when it has already ended.
  process_.waitForFinished();
}

}  // namespace bench

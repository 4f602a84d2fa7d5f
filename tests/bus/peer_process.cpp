/*
 * Runs a bus_peer program as a child process and follows it through the lines it prints, and asks
 * the session bus and the system about programs that are not children of the test. Output collects
 * in one buffer, from which lines are taken in order and never given back, so a test must wait for
 * lines in the order in which they are printed. The free functions at the end poll until a process
 * or a bus name reaches the wanted state or the time is up.
 */
#include "peer_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <csignal>
#include <fstream>
#include <thread>

#include "platform/core/bus_name.h"

namespace bus_test {

PeerProcess::PeerProcess(const std::string& signature, const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments;
  if (!signature.empty()) arguments << QString::fromStdString(signature);
  process_.start(QStringLiteral(BUS_PEER_EXE), arguments);
  // The result is not looked at. If the start fails, no line ever comes and WaitUntilReady gives
  // an empty name.
  process_.waitForStarted();
}

PeerProcess::~PeerProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished();
  }
}

std::optional<std::string> PeerProcess::TakeLine(const std::string& prefix) {
  buffer_ += process_.readAllStandardOutput().toStdString();
  size_t end;
  // Only complete lines are taken; an unfinished one stays in the buffer until the rest arrives.
  // Lines before the match are dropped for good.
  while ((end = buffer_.find('\n')) != std::string::npos) {
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (line.starts_with(prefix)) return line;
  }
  return std::nullopt;
}

std::optional<std::string> PeerProcess::WaitForLine(const std::string& prefix,
                                                    std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (auto line = TakeLine(prefix)) return line;
    const auto left = timeout.count() - clock.elapsed();
    if (left <= 0) return std::nullopt;
    // False means either that the time ran out or that the process ended. In the first case the
    // loop goes round once more and finds no time left.
    if (!process_.waitForReadyRead(int(left)) && process_.state() == QProcess::NotRunning)
      return TakeLine(prefix);  // an ended peer prints nothing more
  }
}

std::string PeerProcess::WaitUntilReady() {
  const auto line = WaitForLine("ready ");
  return line ? line->substr(6) : std::string();
}

std::optional<int> PeerProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(int(timeout.count())))
    return std::nullopt;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

unsigned ProcessIdOf(const std::string& uniqueName) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID");
  call << QString::fromStdString(uniqueName);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
  // 0 covers an error reply, such as the one for a name that has already left the bus.
  return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
}

static bool ProcessEnded(unsigned pid) {
  if (::kill(pid_t(pid), 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself contain ")", so the last one counts. In
  // "42 (bus_peer) Z 1" it is at index 12 and the state at 14. No ")" at all means that the entry
  // has gone since the check above.
  const size_t close = text.rfind(')');
  return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

bool WaitForProcessEnd(unsigned pid, std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  while (!ProcessEnded(pid)) {
    if (clock.elapsed() > timeout.count()) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

bool WaitForOwner(const std::string& signature, bool owned, std::chrono::milliseconds timeout) {
  const QString name = QString::fromStdString(*platform::BusNameForSignature(signature));
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value() == owned)
      return true;
    if (clock.elapsed() > timeout.count()) return false;
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace bus_test

/*
 * Runs the server and helper peer programs as child processes, so that tests can exchange messages
 * with a real server over the bus. A ServerProcess counts as up or gone by its signature in the
 * roster, polled until a deadline, because a started or ended process says nothing yet about its
 * name on the bus. A Peer is driven over pipes, with one command or answer per line and messages
 * as hexadecimal. What a peer writes passes through ReadSome, which sorts it into two queues:
 * received messages and other lines. The waiting methods take from these queues, so a message that
 * arrives during a wait for a reply is kept.
 */
#include "server_harness.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <ctime>

#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace server_test {
namespace {

// The pause between two looks at the bus while waiting for a name to appear or vanish.
constexpr unsigned long kPollMs = 5;

bool ServerRuns() { return !platform::roster::GetAppList(protocol::COGITRON_SIG).empty(); }

// Hex digits hold no space or line end, the two separators of the peer's line protocol.
QByteArray Hex(const platform::Message& message) {
  std::vector<std::byte> bytes = message.Flatten();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

// QByteArray::fromHex skips characters that are not hex digits, so damaged input shows only when
// Unflatten refuses the bytes.
std::optional<platform::Message> FromHex(const std::string& hex) {
  QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
  platform::Message message;
  auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
  if (platform::Message::Unflatten({data, size_t(bytes.size())}, &message) != platform::B_OK) {
    return std::nullopt;
  }
  return message;
}

}  // namespace

ServerProcess::ServerProcess() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the data directory is replaced. The rest is the environment as it stands now: variables
  // the test sets after construction do not reach the server.
  environment.insert("XDG_DATA_HOME", data_.path());
  process_.setProcessEnvironment(environment);
  process_.setProgram(COGITRON_EXE);
  // Its standard error (notices, sanitizer reports) shows in the test's output.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setReadChannel(QProcess::StandardOutput);
}

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start() {
  // A name left by an earlier server would end the loop below at once, before the new process is
  // on the bus.
  if (!WaitUntilServerGone()) return false;
  process_.start();
  if (!process_.waitForStarted(kWaitMs)) return false;
  QDeadlineTimer deadline(kWaitMs);
  while (!ServerRuns()) {
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
    QThread::msleep(kPollMs);
  }
  return true;
}

// For runs in which the program ends by itself: true only for a normal exit with code 0.
bool ServerProcess::RunToEnd() {
  process_.start();
  if (!process_.waitForStarted(kWaitMs) || !process_.waitForFinished(kWaitMs)) return false;
  return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

std::optional<int> ServerProcess::RunToEndCapturingErrors(std::string* errors) {
  // The channel mode takes effect when a process starts, so it is set before start() and put back
  // afterwards for the next one.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start();
  const bool ended = process_.waitForStarted(kWaitMs) && process_.waitForFinished(kWaitMs);
  *errors = process_.readAllStandardError().toStdString();
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!ended || process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}

// True when nothing was running, or when the server ended on request, normally and with code 0.
// One that had to be killed gives false.
bool ServerProcess::Stop() {
  if (process_.state() == QProcess::NotRunning) return true;
  platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
  bool ended = process_.waitForFinished(kWaitMs);
  if (!ended) {
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
  WaitUntilServerGone();
  return ended && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void ServerProcess::Kill() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(kWaitMs);
  WaitUntilServerGone();
}

std::string ServerProcess::StoreDirectory() const { return DataHome() + "/cogitron"; }
std::string ServerProcess::DataHome() const { return data_.path().toStdString(); }

std::string ServerProcess::StandardOutput() {
  // Takes what has reached the pipe so far without waiting for more.
  while (process_.waitForReadyRead(0)) {
  }
  // Reading empties the pipe's buffer, so the text is gathered in a member and each call returns
  // all output so far.
  stdout_ += process_.readAllStandardOutput().toStdString();
  return stdout_;
}

// Call before Start: a process already running keeps forwarding its errors, and StandardError then
// stays empty.
void ServerProcess::KeepStandardError() {
  process_.setProcessChannelMode(QProcess::SeparateChannels);
}

std::string ServerProcess::StandardError() {
  stderr_ += process_.readAllStandardError().toStdString();
  return stderr_;
}

bool WaitUntilServerGone() {
  QDeadlineTimer deadline(kWaitMs);
  while (ServerRuns()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(kPollMs);
  }
  return true;
}

Peer::Peer(std::string signature) : signature_(std::move(signature)) {
  process_.setProgram(SERVER_TEST_PEER_EXE);
  // Hexadecimal carries any byte of the signature, a NUL included.
  process_.setArguments(
      {"hex:" + QString::fromLatin1(QByteArray::fromStdString(signature_).toHex())});
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

Peer::~Peer() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.write("quit\n");
  process_.closeWriteChannel();
  if (!process_.waitForFinished(kWaitMs)) {
    process_.kill();
    process_.waitForFinished(kWaitMs);
  }
}

bool Peer::Start() {
  process_.start();
  if (!process_.waitForStarted(kWaitMs)) return false;
  return WaitForLine("ready").has_value();
}

// With a timeout of 0 it takes only what is already buffered. False means that the wait brought
// nothing.
bool Peer::ReadSome(int timeoutMs) {
  if (process_.bytesAvailable() == 0 && timeoutMs > 0 && !process_.waitForReadyRead(timeoutMs)) {
    return false;
  }
  buffer_ += process_.readAllStandardOutput().toStdString();
  size_t end;
  // An unfinished line stays in the buffer for the next read: "posted 0\nmess" yields the line
  // "posted 0" and keeps "mess".
  while ((end = buffer_.find('\n')) != std::string::npos) {
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (line.rfind("message ", 0) == 0) {
      if (std::optional<platform::Message> message = FromHex(line.substr(8))) {
        messages_.push_back(std::move(*message));
      }
    } else {
      lines_.push_back(std::move(line));
    }
  }
  return true;
}

// Gives what follows the prefix and one space, and discards the lines before the match. Queued
// lines are looked at before the deadline.
std::optional<std::string> Peer::WaitForLine(const std::string& prefix, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    while (!lines_.empty()) {
      std::string line = std::move(lines_.front());
      lines_.pop_front();
      // "posted 0" gives "0". A bare "ready" has 5 characters, and min keeps the start at 5, since
      // substr(6) would throw.
      if (line.rfind(prefix, 0) == 0) return line.substr(std::min(line.size(), prefix.size() + 1));
    }
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return std::nullopt;
    // At least 1 ms, because ReadSome does not wait at all when given 0.
    ReadSome(int(std::max<qint64>(1, deadline.remainingTime())));
  }
}

// The reply line carries a status, a space and the answer in hex. No line in time, a status other
// than B_OK or an undecodable answer all give nullopt.
std::optional<platform::Message> Peer::Send(const platform::Message& request) {
  process_.write("send " + Hex(request) + "\n");
  std::optional<std::string> line = WaitForLine("reply");
  if (!line) return std::nullopt;
  size_t space = line->find(' ');
  if (space == std::string::npos || std::stoi(line->substr(0, space)) != platform::B_OK) {
    return std::nullopt;
  }
  return FromHex(line->substr(space + 1));
}

platform::status_t Peer::Post(const platform::Message& request) {
  process_.write("post " + Hex(request) + "\n");
  std::optional<std::string> line = WaitForLine("posted");
  return line ? std::stoi(*line) : platform::B_ERROR;
}

std::optional<platform::Message> Peer::NextMessage(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (messages_.empty()) {
    if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return std::nullopt;
    ReadSome(int(std::max<qint64>(1, deadline.remainingTime())));
  }
  platform::Message message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

size_t Peer::PendingMessages() {
  // Everything the peer has written so far, not only what was read before.
  while (process_.waitForReadyRead(0)) {
  }
  // The loop above only moved the output into QProcess's buffer; this sorts it into the queues.
  // The messages are counted, not removed.
  ReadSome(0);
  return messages_.size();
}

// Repeats the learning while the answer is ERR_NOT_CONVERGED, at most kMostLearnings times, and
// then returns that last error. A request not acknowledged gives nullopt.
std::optional<platform::Message> LearnAgainUntilConverged(Peer& peer,
                                                          const platform::Message& request) {
  std::optional<platform::Message> answer;
  for (int learning = 0; learning < kMostLearnings; ++learning) {
    const std::optional<platform::Message> reply = peer.Send(request);
    if (!reply || !protocol::IsAcknowledged(*reply)) return std::nullopt;
    // Takes the oldest queued message, so the peer's queue must be empty before the call, or an
    // earlier message passes for this answer.
    answer = peer.NextMessage();
    if (!answer || answer->what != protocol::MSG_ERROR ||
        protocol::ErrorText(*answer) != protocol::ERR_NOT_CONVERGED)
      return answer;
    // The job that did not converge started at this second at the latest.
    const std::time_t answered = std::time(nullptr);
    while (std::time(nullptr) <= answered) QThread::msleep(kPollMs);
  }
  return answer;
}

}  // namespace server_test

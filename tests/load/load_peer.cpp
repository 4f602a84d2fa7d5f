/*
 * Drives a client program over its standard input and output, one text line per command or event,
 * with messages written as the hex of their flattened bytes. Commands are queued in the process
 * object, and its output is cut into lines that update the flags, counters and lists the accessors
 * read. Both directions depend on the calling thread's event loop, so a test hands over its
 * requests and then waits in RunUntil.
 */
#include "load_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>

namespace load_test {
namespace {

QByteArray Hex(const platform::Message& message) {
  const std::vector<std::byte> bytes = message.Flatten();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex();
}

bool FromHex(const QByteArray& hex, platform::Message* message) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  const auto* data = reinterpret_cast<const std::byte*>(bytes.constData());
  return platform::Message::Unflatten({data, size_t(bytes.size())}, message) == platform::B_OK;
}

}  // namespace

LoadPeer::LoadPeer(std::string signature) : signature_(std::move(signature)) {
  process_.setProgram(SERVER_TEST_PEER_EXE);
  process_.setArguments({QString::fromStdString(signature_)});
  // Keeps error output apart from the lines that ReadLines parses.
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
}

LoadPeer::~LoadPeer() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.write("quit\n");
  // The channel closes only after the data still queued, "quit" included, has been written.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(30000)) {
    process_.kill();
    process_.waitForFinished(30000);
  }
}

void LoadPeer::Start() { process_.start(); }

void LoadPeer::Send(const platform::Message& request) {
  process_.write("send " + Hex(request) + "\n");
  ++sent_;
}

void LoadPeer::PostTimes(const platform::Message& request, int times) {
  // Cleared so that PostsDone() does not report an earlier batch; posted_ keeps adding up across
  // batches.
  posts_done_ = false;
  process_.write("post-times " + QByteArray::number(times) + " " + Hex(request) + "\n");
}

void LoadPeer::ReadLines() {
  pending_.append(process_.readAllStandardOutput());
  qsizetype end = pending_.indexOf('\n');
  // Output arrives in arbitrary pieces: after "rea" and "dy\nmes", "ready" is obeyed and "mes"
  // stays for the next read.
  while (end >= 0) {
    const QByteArray line = pending_.left(end);
    pending_.remove(0, end + 1);
    Obey(line);
    end = pending_.indexOf('\n');
  }
}

void LoadPeer::Obey(const QByteArray& line) {
  platform::Message message;
  if (line == "ready") {
    ready_ = true;
  } else if (line.startsWith("message ") && FromHex(line.mid(8), &message)) {
    messages_.push_back(std::move(message));
  } else if (line.startsWith("posted-times ")) {
    posted_ += line.mid(13).toInt();
    posts_done_ = true;
  } else if (line.startsWith("reply ")) {
    // "reply <status> <hex>"
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 3 && parts[1].toInt() == platform::B_OK && FromHex(parts[2], &message)) {
      replies_.push_back(std::move(message));
    } else {
      // Counted so that AllReplied() can still reach sent_ when a send fails.
      ++failed_sends_;
    }
  }
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  // The timer only wakes the loop when nothing else arrives before the deadline; one that
  // fires a little early is started again for what is left.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(timeoutMs);
  // The condition is tested before the deadline, so one met by the last event still counts.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    if (!wake.isActive()) wake.start(int(std::max<qint64>(1, deadline.remainingTime())));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace load_test

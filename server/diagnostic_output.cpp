#include "server/diagnostic_output.h"

#include <pthread.h>
#include <unistd.h>

#include <QtGlobal>
#include <QString>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>

namespace server {

struct OutputWriter::State {
  struct Piece {
    int fd;
    std::string text;
  };

  std::mutex mutex;
  std::condition_variable wake;     // the thread: something to write, or stop
  std::condition_variable written;  // Flush and the destructor: the queue emptied, or ended
  std::deque<Piece> queue;
  size_t queued_bytes = 0;
  bool writing = false;  // a piece is out of the queue and being written
  bool stopping = false;
  bool ended = false;
  std::map<int, size_t> dropped;  // bytes dropped per descriptor, not yet told

  // Queues the notes of what was dropped; the caller holds `mutex`. A note may pass the
  // bound by its own few bytes: it is what tells the reader that output is missing.
  void QueueDroppedNotes() {
    for (auto& [fd, bytes] : dropped) {
      if (bytes == 0) continue;
      std::string note = DroppedText(bytes);
      queued_bytes += note.size();
      queue.push_back({fd, std::move(note)});
      bytes = 0;
    }
  }

  // Writes the piece whole, waiting on the descriptor as long as it takes; a descriptor that
  // fails (a reader gone: EPIPE) loses the rest of the piece.
  static void WriteWhole(int fd, std::string_view text) {
    while (!text.empty()) {
      const ssize_t written = ::write(fd, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;
      text.remove_prefix(size_t(written));
    }
  }

  // The thread: writes the queue out in order, then what was dropped, until stopped.
  void Drain() {
    ::pthread_setname_np(::pthread_self(), "cogitron-output");
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      if (queue.empty()) QueueDroppedNotes();
      if (queue.empty()) {
        written.notify_all();
        if (stopping) break;
        wake.wait(lock);
        continue;
      }
      Piece piece = std::move(queue.front());
      queue.pop_front();
      writing = true;
      lock.unlock();
      WriteWhole(piece.fd, piece.text);
      lock.lock();
      writing = false;
      queued_bytes -= piece.text.size();
    }
    ended = true;
    written.notify_all();
  }

  bool Idle() const { return queue.empty() && !writing; }
};

OutputWriter::OutputWriter() : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_] { state->Drain(); });
}

OutputWriter::~OutputWriter() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->stopping = true;
  state_->wake.notify_all();
  // A thread that waits on its descriptor beyond this is left to the end of the process.
  const bool ended = state_->written.wait_for(lock, std::chrono::seconds(1),
                                              [this] { return state_->ended; });
  lock.unlock();
  if (ended) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void OutputWriter::Write(int fd, std::string_view text) {
  if (text.empty()) return;
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->queued_bytes + text.size() > kMaxQueuedBytes) {
    state_->dropped[fd] += text.size();
    return;
  }
  // What was dropped before this text is told before it, in the order it happened.
  if (auto dropped = state_->dropped.find(fd); dropped != state_->dropped.end() && dropped->second > 0) {
    state_->QueueDroppedNotes();
  }
  state_->queued_bytes += text.size();
  state_->queue.push_back({fd, std::string(text)});
  state_->wake.notify_one();
}

bool OutputWriter::Flush(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(state_->mutex);
  return state_->written.wait_for(lock, timeout, [this] {
    return state_->Idle() || state_->ended;
  });
}

std::string OutputWriter::DroppedText(size_t bytes) {
  return "cogitron: " + std::to_string(bytes) +
         " bytes of output dropped: the output was not taken in time\n";
}

namespace {

OutputWriter& ProcessWriter() {
  // Never destroyed: jobs and Qt may still write while the process exits.
  static OutputWriter* const writer = new OutputWriter;
  return *writer;
}

void QtMessageThroughWriter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string line = qFormatLogMessage(type, context, text).toStdString() + "\n";
  if (type == QtFatalMsg) {
    // The process aborts after this: the message is written at once, whatever it costs.
    ProcessWriter().Flush(std::chrono::seconds(1));
    (void)!::write(STDERR_FILENO, line.data(), line.size());
    return;
  }
  ProcessWriter().Write(STDERR_FILENO, line);
}

}  // namespace

void WriteWithoutWaiting(int fd, std::string_view text) { ProcessWriter().Write(fd, text); }

void FlushOutput(std::chrono::milliseconds timeout) { ProcessWriter().Flush(timeout); }

void SendQtMessagesThroughWriter() {
  // The writer starts now, from the main thread, rather than at the first write of a job.
  (void)ProcessWriter();
  qInstallMessageHandler(&QtMessageThroughWriter);
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace server

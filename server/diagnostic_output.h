#pragma once
// The server's output (the jobs' marks on standard output, their reasons and every warning on
// standard error). No caller ever waits on it: what is written goes into a bounded queue that
// one writer thread drains, on whatever the descriptor is (a pipe, a socket, a file, a
// terminal paused with Ctrl-S). What does not fit in the queue is dropped, and once the writer
// can write again it says how many bytes were dropped.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace server {

// A writer thread and its queue. Used through the process's own (WriteWithoutWaiting); tests
// make their own on descriptors of their choice.
class OutputWriter {
 public:
  // Bytes waiting at most, all descriptors together.
  static constexpr size_t kMaxQueuedBytes = size_t(64) << 10;

  OutputWriter();
  // Ends the thread once it has written what is queued; a writer that waits on its descriptor
  // for ever is left behind (detached) rather than waited for.
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Queues `text` for descriptor `fd`, or drops it whole when it does not fit. Never waits on
  // the descriptor. Safe from any thread.
  void Write(int fd, std::string_view text);

  // Waits at most `timeout` for everything queued to be written; true when it was.
  bool Flush(std::chrono::milliseconds timeout);

  // The text that stands for `bytes` dropped bytes.
  static std::string DroppedText(size_t bytes);

 private:
  // The queue and what the thread needs: shared with the thread, which may outlive the writer.
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Writes `text` to descriptor `fd` (standard output or error) through the process's writer.
void WriteWithoutWaiting(int fd, std::string_view text);

// Waits at most `timeout` for the process's writer to have written everything: before exit.
void FlushOutput(std::chrono::milliseconds timeout);

// Qt's messages (its own warnings and those of the bus library) go to standard error through
// the process's writer from here on.
void SendQtMessagesThroughWriter();

// SIGPIPE is ignored from here on: a reader that has gone turns writes into EPIPE errors.
void IgnoreBrokenPipes();

}  // namespace server

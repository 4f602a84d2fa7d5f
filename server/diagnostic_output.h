#pragma once
// The server's diagnostic output (the jobs' marks on standard output, their reasons on
// standard error). Writing never blocks a job or the message loop: a pipe whose reader does
// not read drops what does not fit, and a pipe whose reader has gone drops everything (the
// server ignores SIGPIPE, so the write only fails).
#include <string_view>

namespace server {

// Writes `text` to standard output or standard error (`fd` 1 or 2) without waiting: a pipe or
// FIFO is written through a non-blocking open file of its own, a socket with MSG_DONTWAIT, a
// terminal or file as it is. What cannot be written at once is dropped. Safe from any thread.
void WriteWithoutWaiting(int fd, std::string_view text);

// SIGPIPE is ignored from here on: a reader that has gone turns writes into EPIPE errors.
void IgnoreBrokenPipes();

}  // namespace server

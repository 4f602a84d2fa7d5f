#include "server/diagnostic_output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <string>

namespace server {
namespace {

// A pipe opened again through /proc gets an open file of its own, so O_NONBLOCK does not
// change the descriptor the server shares with the program that started it. The open file is
// kept for as long as `fd` stays the same pipe.
class NonBlockingPipe {
 public:
  // The descriptor to write the pipe `info` of `fd` through; -1 when it cannot be opened.
  int For(int fd, const struct stat& info) {
    std::lock_guard<std::mutex> lock(mutex_);
    Opened& opened = fd == STDOUT_FILENO ? out_ : err_;
    if (opened.fd >= 0 && opened.device == info.st_dev && opened.inode == info.st_ino) {
      return opened.fd;
    }
    if (opened.fd >= 0) ::close(opened.fd);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    opened = {::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), info.st_dev, info.st_ino};
    return opened.fd;
  }

 private:
  struct Opened {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
  };
  std::mutex mutex_;
  Opened out_;
  Opened err_;
};

NonBlockingPipe& Pipes() {
  static NonBlockingPipe* const pipes = new NonBlockingPipe;  // used by jobs while exiting
  return *pipes;
}

}  // namespace

void WriteWithoutWaiting(int fd, std::string_view text) {
  if (fd != STDOUT_FILENO && fd != STDERR_FILENO) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  const bool socket = S_ISSOCK(info.st_mode);
  // Without /proc a pipe is not written at all rather than risk a write that waits.
  const int target = S_ISFIFO(info.st_mode) ? Pipes().For(fd, info) : fd;
  if (target < 0) return;
  while (!text.empty()) {
    const ssize_t written =
        socket ? ::send(target, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
               : ::write(target, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // full (EAGAIN), gone (EPIPE) or failing: dropped
    text.remove_prefix(size_t(written));
  }
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace server

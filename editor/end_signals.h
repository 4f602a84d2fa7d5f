#pragma once
// EndSignals: SIGTERM and SIGHUP turned into a call in the main thread. The handler only
// writes the signal's number to a pipe (a signal handler may do little else safely); a socket
// notifier on the pipe's other end reads it in the event loop and calls back there.
#include <functional>
#include <memory>

namespace editor {

class EndSignals {
 public:
  // Installs the handlers; `ended(signal)` runs in the main thread's event loop. One at a time.
  explicit EndSignals(std::function<void(int signal)> ended);
  // Puts the default handlers back.
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // Whether the handlers are installed (the pipe could be made).
  bool Installed() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace editor

/*
 * Carries signal numbers from the handler through a pipe to a callback, one byte per signal. The
 * constructor has the pipe and its notifier ready before it installs the handlers, and the
 * destructor undoes this in reverse. The pipe's write end is shared by the whole file because a
 * handler receives no object.
 */
#include "editor/end_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace editor {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};
int write_end = -1;  // the pipe the handler writes to; -1 when none

void HandleSignal(int number) {
  // The signal may interrupt code that is about to check errno, which write can change.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  if (write_end >= 0) (void)!::write(write_end, &byte, 1);
  errno = saved;
}

}  // namespace

struct EndSignals::Impl {
  int fds[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
  std::function<void(int)> ended;
};

EndSignals::EndSignals(std::function<void(int signal)> ended) : impl_(std::make_unique<Impl>()) {
  impl_->ended = std::move(ended);
  // On failure the notifier stays null, which Installed reports and the destructor takes as
  // nothing to undo.
  if (::pipe2(impl_->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  write_end = impl_->fds[1];
  impl_->notifier = std::make_unique<QSocketNotifier>(impl_->fds[0], QSocketNotifier::Read);
  Impl* impl = impl_.get();
  QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, impl_->notifier.get(), [impl] {
    // Drains the pipe until a read finds it empty; on a blocking pipe that last read would hang
    // the event loop.
    unsigned char byte = 0;
    while (::read(impl->fds[0], &byte, 1) == 1) impl->ended(int(byte));
  });
  struct sigaction action {};
  action.sa_handler = HandleSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
}

EndSignals::~EndSignals() {
  if (!impl_->notifier) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) ::sigaction(number, &action, nullptr);
  write_end = -1;
  // The notifier goes before the descriptor it watches is closed.
  impl_->notifier.reset();
  ::close(impl_->fds[0]);
  ::close(impl_->fds[1]);
}

bool EndSignals::Installed() const { return impl_->notifier != nullptr; }

}  // namespace editor

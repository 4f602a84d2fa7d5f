#pragma once
// SessionLockWatch: the signals that say the session is locking, each posted to a program's
// looper as one message: the screen saver becoming active (ActiveChanged(true) of
// org.freedesktop.ScreenSaver and org.gnome.ScreenSaver on the session bus, from the program
// that owns that name) and logind's Lock of the program's own session (org.freedesktop.login1
// on the system bus, the session of XDG_SESSION_ID). The system bus is the one
// DBUS_SYSTEM_BUS_ADDRESS names, or the machine's; a machine without one, or a process
// without XDG_SESSION_ID, watches the screen saver alone.
#include <memory>
#include <string>

#include "platform/bus/messenger.h"

namespace platform {

// The object path label of `text` as logind makes it: every byte that is not an ASCII letter
// or digit, and a leading digit, becomes "_" and two lowercase hex digits; "" becomes "_".
std::string EscapedPathLabel(const std::string& text);
// The object path of logind's session `id`.
std::string LogindSessionPath(const std::string& id);

class SessionLockWatch {
 public:
  // Posts `what` to `target` at each lock signal. Made in the main thread, with its event loop.
  SessionLockWatch(platform::Messenger target, uint32_t what);
  ~SessionLockWatch();
  SessionLockWatch(const SessionLockWatch&) = delete;
  SessionLockWatch& operator=(const SessionLockWatch&) = delete;

  // Whether logind's signal for this session is watched (a system bus and a session id).
  bool WatchesLogind() const;

 private:
  class Receiver;
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace platform

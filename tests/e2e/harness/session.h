#pragma once
// The world of one end-to-end test: an X server of its own (Xvfb, on a free display), a
// private session bus whose services folder starts the build's programs by name, home and
// XDG folders in a temporary folder, the alert log, and the programs the test starts.
// Destroying the session ends everything it started, the programs the bus started included.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alert_log.h"
#include "control_log.h"
#include "key_typist.h"
#include "program.h"
#include "x_display.h"

namespace e2e {

struct SessionSetup {
  QString xvfb;           // the Xvfb program
  QString dbusDaemon;     // the dbus-daemon program
  QString busConfig;      // a session bus configuration (the build's dbus/session.conf)
  QString screenshotDir;  // where Screenshot writes its PNGs (made when missing)
  QSize screen{1024, 768};
  // When set, libfaketime (this library) is preloaded into every program of the session, the
  // bus and the programs it starts included, all reading their wall clock's offset from one
  // file (SetClockOffset); their monotonic clocks, and so their timers, are left alone. The X
  // server keeps the real clock: key stamps are not disturbed.
  QString fakeTimeLibrary;
};

class Session {
 public:
  // Starts the X server and the bus and waits until both accept connections. nullptr with
  // *error saying what failed.
  static std::unique_ptr<Session> Start(const SessionSetup& setup, std::string* error);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  XDisplay& Display() { return *display_; }
  KeyTypist& Keys() { return *typist_; }
  AlertLog& Alerts() { return alerts_; }
  ControlLog& Controls() { return controls_; }

  // The environment every program of the session runs in: DISPLAY, DBUS_SESSION_BUS_ADDRESS,
  // HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR,
  // COGITRON_ALERT_LOG, COGITRON_CONTROL_LOG, QT_QPA_PLATFORM=xcb.
  const QProcessEnvironment& Environment() const { return environment_; }
  QString DisplayName() const { return environment_.value("DISPLAY"); }
  QString BusAddress() const { return environment_.value("DBUS_SESSION_BUS_ADDRESS"); }
  // A path inside the session's temporary folder (HOME is "home", XDG_DATA_HOME "data").
  QString Path(const QString& relative) const { return scratch_.filePath(relative); }

  // Starts a program in the session; nullptr when it cannot be started. The session keeps
  // it and ends it at the latest when the session ends.
  Program* Launch(const QString& executable, const QStringList& arguments = {});
  // The same in the session's environment with some variables set to other values.
  Program* Launch(const QString& executable, const QStringList& arguments,
                  const std::vector<std::pair<QString, QString>>& changedVariables);

  // Moves the wall clock of every program of the session to `offset` from the real one, at
  // once for the programs already running (the session must have been started with a shared
  // clock). False when the clock file cannot be written.
  bool SetClockOffset(std::chrono::seconds offset);

  // The processes running `executable` in this session (with its bus), ended ones left out:
  // for checking that nothing of a program is left once it ended.
  std::vector<qint64> ProcessesRunning(const QString& executable);

  // Whether a program owns `busName` on the session's bus (the server's name, for one).
  bool BusNameOwned(const QString& busName);
  bool WaitForBusName(const QString& busName, std::chrono::milliseconds timeout = kWait);
  // The process id of the program that owns `busName`; 0 when nobody owns it.
  qint64 BusNameOwnerPid(const QString& busName);

  // Writes a PNG of the screen, or of one window, as <screenshotDir>/<name>.png; its path, or
  // "" when it could not be taken.
  std::string Screenshot(const std::string& name, std::optional<WindowId> window = std::nullopt);
  // The same of one area of the screen.
  std::string Screenshot(const std::string& name, const ScreenRect& area);

 private:
  Session() = default;
  bool StartXServer(std::string* error);
  bool StartBus(std::string* error);
  // Preloads libfaketime into the session's environment, with the offset 0.
  bool ShareClock(std::string* error);
  void RemoveClockLeftovers();
  // Writes a screenshot; its path, or "".
  std::string Save(const std::string& name, const QImage& image);
  // The processes connected to the bus, the session's own connection left out.
  std::vector<qint64> BusPeerPids();

  SessionSetup setup_;
  QTemporaryDir scratch_;
  QProcessEnvironment environment_;
  QProcess xServer_;
  QProcess bus_;
  QString busConnectionName_;
  std::unique_ptr<XDisplay> display_;
  std::unique_ptr<KeyTypist> typist_;
  AlertLog alerts_{""};
  ControlLog controls_{""};
  std::vector<std::unique_ptr<Program>> programs_;
  // With a shared clock: the processes that libfaketime may have given a semaphore and a
  // shared memory object of their own, removed when the session ends.
  std::vector<qint64> clockPids_;
};

}  // namespace e2e

#include "session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace e2e {
namespace {

// Reads one line of a starting process's standard output, waiting for it; "" when the
// process ended or said nothing in time.
QString ReadFirstLine(QProcess& process, std::chrono::milliseconds timeout) {
  QByteArray line;
  // Each pass takes in output without blocking, and only a line ended by a newline counts. The
  // line is looked for before the process state, so one written just before the process ended is
  // still returned.
  WaitUntil(
      [&] {
        process.waitForReadyRead(0);
        if (process.canReadLine()) {
          line = process.readLine().trimmed();
          return true;
        }
        return process.state() == QProcess::NotRunning;
      },
      timeout);
  return QString::fromUtf8(line);
}

// A process that has ended, or whose end only waits for its parent to collect it.
bool ProcessGone(qint64 pid) {
  // Signal 0 delivers nothing and only tests whether the process can be signalled. A zombie still
  // passes that test, so its state is read from /proc as well: the third field, as in "4242 (name)
  // Z".
  if (::kill(pid_t(pid), 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  stat >> pidField >> name >> state;
  return state == "Z";
}

void EndProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(10000)) {
    process.kill();
    process.waitForFinished(10000);
  }
}

}  // namespace

std::unique_ptr<Session> Session::Start(const SessionSetup& setup, std::string* error) {
  std::unique_ptr<Session> session(new Session());
  session->setup_ = setup;
  if (!session->scratch_.isValid()) {
    *error = "cannot make a temporary folder";
    return nullptr;
  }
  QDir scratch(session->scratch_.path());
  for (const char* folder : {"home", "data", "config", "cache", "runtime"}) scratch.mkpath(folder);
  QFile::setPermissions(session->Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment& environment = session->environment_;
  environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"}) {
    environment.remove(name);
  }
  environment.insert("HOME", session->Path("home"));
  environment.insert("XDG_DATA_HOME", session->Path("data"));
  environment.insert("XDG_CONFIG_HOME", session->Path("config"));
  environment.insert("XDG_CACHE_HOME", session->Path("cache"));
  environment.insert("XDG_RUNTIME_DIR", session->Path("runtime"));
  environment.insert("COGITRON_ALERT_LOG", session->Path("alerts.log"));
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("COGITRON_CONTROL_LOG", session->Path("controls.log"));
  session->alerts_ = AlertLog(session->Path("alerts.log").toStdString());
  session->controls_ = ControlLog(session->Path("controls.log").toStdString());

  // The X server is started with the test's own environment, without the shared clock.
  if (!session->StartXServer(error)) return nullptr;
  if (!setup.fakeTimeLibrary.isEmpty() && !session->ShareClock(error)) return nullptr;
  if (!session->StartBus(error)) return nullptr;
  return session;
}

bool Session::StartXServer(std::string* error) {
  // -displayfd: the server takes the first free display and writes its number once it
  // accepts connections.
  xServer_.setProgram(setup_.xvfb);
  // The 1 after -displayfd is standard output, where ReadFirstLine picks the number up. Without
  // -noreset the server would reset itself whenever its last client disconnects.
  xServer_.setArguments({"-displayfd", "1", "-screen", "0",
                         QString("%1x%2x24").arg(setup_.screen.width()).arg(setup_.screen.height()),
                         "-nolisten", "tcp", "-noreset"});
  xServer_.setProcessChannelMode(QProcess::SeparateChannels);
  xServer_.start();
  const QString number = xServer_.waitForStarted(int(kWait.count())) ? ReadFirstLine(xServer_, kWait) : "";
  bool isNumber = false;
  // An empty string is no number either, so this one check covers a server that did not start,
  // ended early or stayed silent. A line "99" becomes display ":99".
  number.toInt(&isNumber);
  if (!isNumber) {
    *error = "Xvfb did not start: " + xServer_.readAllStandardError().toStdString();
    return false;
  }
  environment_.insert("DISPLAY", ":" + number);
  display_ = XDisplay::Open((":" + number).toStdString());
  if (!display_) {
    *error = "cannot connect to Xvfb on :" + number.toStdString();
    return false;
  }
  typist_ = std::make_unique<KeyTypist>(*display_);
  return true;
}

bool Session::ShareClock(std::string* error) {
  if (!QFile::exists(setup_.fakeTimeLibrary)) {
    *error = "no libfaketime at " + setup_.fakeTimeLibrary.toStdString() + " (scripts/install-deps.sh)";
    return false;
  }
  if (!SetClockOffset(std::chrono::seconds(0))) {
    *error = "cannot write the clock file " + Path("clock").toStdString();
    return false;
  }
  // Read at every look at the clock (no cache), so that a new offset reaches every program at
  // once; the monotonic clock stays real, so that timers and timeouts keep their lengths.
  environment_.insert("LD_PRELOAD", setup_.fakeTimeLibrary);
  environment_.insert("FAKETIME_TIMESTAMP_FILE", Path("clock"));
  environment_.insert("FAKETIME_NO_CACHE", "1");
  environment_.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
  return true;
}

bool Session::SetClockOffset(std::chrono::seconds offset) {
  // Written beside the file and renamed over it, so that a program never reads half of it.
  const QString path = Path("clock");
  QFile next(path + ".next");
  if (!next.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray line = (offset.count() < 0 ? "" : "+") + QByteArray::number(qlonglong(offset.count())) + "\n";
  if (next.write(line) != line.size() || !next.flush()) return false;
  next.close();
  return std::rename(next.fileName().toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
}

std::vector<qint64> Session::ProcessesRunning(const QString& executable) {
  // A process of this session has the session's bus address in its environment (one the bus
  // started, as the address it was started from).
  const QByteArray address = BusAddress().toLocal8Bit();
  const QString wanted = QFileInfo(executable).canonicalFilePath();
  std::vector<qint64> pids;
  const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    if (!isPid || ProcessGone(pid)) continue;
    if (QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != wanted) continue;
    QFile environ("/proc/" + entry + "/environ");
    if (!environ.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> variables = environ.readAll().split('\0');
    if (variables.contains("DBUS_SESSION_BUS_ADDRESS=" + address) ||
        variables.contains("DBUS_STARTER_ADDRESS=" + address))
      pids.push_back(pid);
  }
  return pids;
}

bool Session::StartBus(std::string* error) {
  // The bus starts programs by name with its own environment: the session's.
  bus_.setProgram(setup_.dbusDaemon);
  bus_.setArguments({"--config-file=" + setup_.busConfig, "--nofork", "--print-address=1"});
  bus_.setProcessEnvironment(environment_);
  bus_.setProcessChannelMode(QProcess::SeparateChannels);
  bus_.setStandardErrorFile(QProcess::nullDevice());
  bus_.start();
  if (!setup_.fakeTimeLibrary.isEmpty()) clockPids_.push_back(bus_.processId());
  const QString address = bus_.waitForStarted(int(kWait.count())) ? ReadFirstLine(bus_, kWait) : "";
  if (address.isEmpty()) {
    *error = "dbus-daemon did not start with " + setup_.busConfig.toStdString();
    return false;
  }
  environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
  busConnectionName_ = "e2e-session-" + address;
  if (!QDBusConnection::connectToBus(address, busConnectionName_).isConnected()) {
    *error = "cannot connect to the session's bus " + address.toStdString();
    return false;
  }
  return true;
}

Session::~Session() {
  // The test's programs first, newest first; then whatever the bus started: those end when
  // their bus goes away, and are made to when they do not.
  while (!programs_.empty()) programs_.pop_back();
  std::vector<qint64> started;
  if (!busConnectionName_.isEmpty()) {
    started = BusPeerPids();
    QDBusConnection::disconnectFromBus(busConnectionName_);
  }
  EndProcess(bus_);
  for (qint64 pid : started) {
    if (WaitUntil([&] { return ProcessGone(pid); }, std::chrono::milliseconds(10000))) continue;
    ::kill(pid_t(pid), SIGTERM);
    if (WaitUntil([&] { return ProcessGone(pid); }, std::chrono::milliseconds(10000))) continue;
    ::kill(pid_t(pid), SIGKILL);
  }
  typist_.reset();
  display_.reset();
  EndProcess(xServer_);
  RemoveClockLeftovers();
}

void Session::RemoveClockLeftovers() {
  // libfaketime's first process of a tree (a program the test started, the bus) makes a
  // semaphore and a shared memory object named after its process id for its children, and
  // removes them when it exits normally: a killed one leaves them in /dev/shm.
  for (qint64 pid : clockPids_) {
    ::sem_unlink(("/faketime_sem_" + std::to_string(pid)).c_str());
    ::shm_unlink(("/faketime_shm_" + std::to_string(pid)).c_str());
  }
}

Program* Session::Launch(const QString& executable, const QStringList& arguments) {
  return Launch(executable, arguments, {});
}

Program* Session::Launch(const QString& executable, const QStringList& arguments,
                         const std::vector<std::pair<QString, QString>>& changedVariables) {
  QProcessEnvironment environment = environment_;
  for (const auto& [name, value] : changedVariables) environment.insert(name, value);
  auto program = std::make_unique<Program>(executable, arguments, environment);
  if (!program->Started()) return nullptr;
  if (!setup_.fakeTimeLibrary.isEmpty()) clockPids_.push_back(program->Pid());
  programs_.push_back(std::move(program));
  return programs_.back().get();
}

std::vector<qint64> Session::BusPeerPids() {
  std::vector<qint64> pids;
  QDBusConnectionInterface* bus = QDBusConnection(busConnectionName_).interface();
  if (bus == nullptr) return pids;
  const QStringList names = bus->registeredServiceNames().value();
  for (const QString& name : names) {
    // Every connection has one unique name starting with a colon, such as ":1.5"; other names are
    // additional ones for the same connections.
    if (!name.startsWith(':')) continue;
    const qint64 pid = bus->servicePid(name).value();
    // Leaves out the test process itself, which the destructor would otherwise signal, and lists a
    // program with several connections once.
    if (pid > 0 && pid != ::getpid() && std::find(pids.begin(), pids.end(), pid) == pids.end()) {
      pids.push_back(pid);
    }
  }
  return pids;
}

bool Session::BusNameOwned(const QString& busName) {
  QDBusConnectionInterface* bus = QDBusConnection(busConnectionName_).interface();
  return bus != nullptr && bus->isServiceRegistered(busName).value();
}

qint64 Session::BusNameOwnerPid(const QString& busName) {
  QDBusConnectionInterface* bus = QDBusConnection(busConnectionName_).interface();
  if (bus == nullptr || !bus->isServiceRegistered(busName).value()) return 0;
  const QDBusReply<uint> pid = bus->servicePid(busName);
  // The owner can leave the bus between the two calls; the failed reply then also gives 0.
  return pid.isValid() ? qint64(pid.value()) : 0;
}

bool Session::WaitForBusName(const QString& busName, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return BusNameOwned(busName); }, timeout);
}

std::string Session::Screenshot(const std::string& name, std::optional<WindowId> window) {
  return Save(name, window ? display_->Capture(*window) : display_->Capture());
}

std::string Session::Screenshot(const std::string& name, const ScreenRect& area) {
  // Cut out of a capture of the whole screen. If that capture is null its copy is too, and Save
  // returns "".
  return Save(name, display_->Capture().copy(area.x, area.y, area.width, area.height));
}

std::string Session::Save(const std::string& name, const QImage& image) {
  if (image.isNull() || !QDir().mkpath(setup_.screenshotDir)) return "";
  const QString path = QDir(setup_.screenshotDir).filePath(QString::fromStdString(name) + ".png");
  return image.save(path, "PNG") ? path.toStdString() : "";
}

}  // namespace e2e

#include "platform/roster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/bus_daemon.h"
#include "platform/bus_transport.h"
#include "protocol/protocol.h"

namespace platform::roster {
namespace {

// How long Launch waits for a started program to claim its name.
constexpr auto kLaunchWait = std::chrono::seconds(5);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct ProgramTable {
  std::mutex mutex;
  std::map<std::string, std::string, std::less<>> programs = {
      {protocol::COGITRON_SIG, "cogitron"},
      {protocol::CLAVITO_SIG, "clavito"},
      {protocol::SCRIBIO_SIG, "scribio"},
      {protocol::COGITRON_CLI_SIG, "cogitron-cli"},
  };
};

ProgramTable& Programs() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static ProgramTable* const table = new ProgramTable;
  return *table;
}

std::string ProgramFor(std::string_view signature) {
  ProgramTable& table = Programs();
  std::lock_guard lock(table.mutex);
  const auto found = table.programs.find(signature);
  return found == table.programs.end() ? std::string() : found->second;
}

QString ExecutableDir() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

// The executable `program` beside the running one: in its folder, or, in the build tree,
// where every program has a folder of its own, in a sibling folder.
QString FindExecutable(const std::string& program) {
  const QString dir = ExecutableDir();
  const QString name = QString::fromStdString(program);
  for (const char* folder : {".", "../server", "../trainer", "../editor", "../cli"}) {
    const QFileInfo candidate(QDir(dir).filePath(QLatin1String(folder) + '/' + name));
    if (candidate.isFile() && candidate.isExecutable()) return candidate.absoluteFilePath();
  }
  return {};
}

bool ProcessGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// Waits a bounded time for `name` to get an owner; gives up early when the started process
// (when known) has ended.
status_t WaitForOwner(const QString& name, qint64 pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLaunchWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!bus::NameOwner(name).isEmpty()) return B_OK;
    if (pid > 0 && ProcessGone(pid)) return bus::NameOwner(name).isEmpty() ? B_ERROR : B_OK;
    std::this_thread::sleep_for(kPollInterval);
  }
  return B_TIMED_OUT;
}

}  // namespace

status_t Launch(std::string_view signature) {
  const auto name = bus::BusName(signature);
  if (!name) return B_BAD_VALUE;
  if (!bus::Connection().isConnected()) return B_ERROR;
  if (!bus::NameOwner(*name).isEmpty()) return B_ALREADY_RUNNING;

  // Bus activation first: the daemon knows the installed service files (it reads a service
  // directory again when asked for a name it does not know).
  const status_t activated =
      bus::StartServiceByName(*name, int(std::chrono::milliseconds(kLaunchWait).count()));
  if (activated != B_NAME_NOT_FOUND) return activated;

  const std::string program = ProgramFor(signature);
  if (program.empty()) return B_NAME_NOT_FOUND;
  const QString executable = FindExecutable(program);
  if (executable.isEmpty()) return B_ENTRY_NOT_FOUND;
  qint64 pid = 0;
  if (!QProcess::startDetached(executable, {}, QString(), &pid)) return B_ERROR;
  return WaitForOwner(*name, pid);
}

void RegisterProgram(std::string_view signature, std::string_view programName) {
  ProgramTable& table = Programs();
  std::lock_guard lock(table.mutex);
  table.programs.insert_or_assign(std::string(signature), std::string(programName));
}

std::vector<team_id> GetAppList(std::string_view signature) {
  const auto name = bus::BusName(signature);
  if (!name) return {};
  const QString owner = bus::NameOwner(*name);
  if (owner.isEmpty()) return {};
  return {owner.toStdString()};
}

bool IsOwnedBy(std::string_view signature, const team_id& team) {
  if (team.empty()) return false;
  const auto name = bus::BusName(signature);
  return name && bus::NameOwner(*name) == QString::fromStdString(team);
}

}  // namespace platform::roster

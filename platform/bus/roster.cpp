/*
 * Answers which connection owns a signature's bus name and starts a program when there is no
 * owner. Launch tries bus activation first, then falls back to a program registered for the
 * signature, found near the running executable, and polls the bus until the name is taken.
 * LaunchAsync does the same blocking work on a detached thread and reports by message. The
 * fallback finds only programs registered beforehand, in a mutex-guarded table that callers on
 * different threads share.
 */
#include "platform/bus/roster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_thread.h"
#include "platform/bus/bus_transport.h"
#include "platform/core/thread.h"

namespace platform::roster {
namespace {

constexpr auto kLaunchWait = std::chrono::microseconds(kLaunchTimeout);
constexpr auto kPollInterval = std::chrono::milliseconds(20);

struct ProgramTable {
  std::mutex mutex;
  // The transparent comparator lets find take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> programs;
};

ProgramTable& Programs() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static ProgramTable* const table = new ProgramTable;
  return *table;
}

// Returns a copy made while the lock is held, so a later RegisterProgram cannot change it under
// the caller; empty when nothing is registered.
std::string ProgramFor(std::string_view signature) {
  ProgramTable& table = Programs();
  std::lock_guard lock(table.mutex);
  const auto found = table.programs.find(signature);
  return found == table.programs.end() ? std::string() : found->second;
}

QString ExecutableDir() {
  if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
  // Without an application object the path comes from the /proc link; section drops the last
  // component, so /opt/x/bin/tool gives /opt/x/bin.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
}

bool IsExecutableFile(const QString& path) {
  const QFileInfo candidate(path);
  return candidate.isFile() && candidate.isExecutable();
}

// Signal 0 only tests for existence. Just ESRCH counts as gone: a process that may not be
// signalled (EPERM) still exists.
bool ProcessGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// Waits a bounded time for `name` to get an owner; gives up early when the started process
// (when known) has ended.
status_t WaitForOwner(const QString& name, qint64 pid) {
  const auto deadline = std::chrono::steady_clock::now() + kLaunchWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!bus::NameOwner(name).isEmpty()) return B_OK;
    // Asks once more, because the name may have been taken between the query above and the end of
    // the process.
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
      bus::StartServiceByName(*name, int(kLaunchTimeout / 1000));
  // Only a name without a service file falls through to the registered program; success and every
  // other error are final.
  if (activated != B_NAME_NOT_FOUND) return activated;

  const std::string program = ProgramFor(signature);
  if (program.empty()) return B_NAME_NOT_FOUND;
  const QString executable = QString::fromStdString(FindProgram(program));
  if (executable.isEmpty()) return B_ENTRY_NOT_FOUND;
  qint64 pid = 0;
  if (!QProcess::startDetached(executable, {}, QString(), &pid)) return B_ERROR;
  return WaitForOwner(*name, pid);
}

// Looks in the executable's own directory, then one level down in each directory beside it, in
// name order, so the first match wins. From /b/tools, "edit" is tried as /b/tools/edit, then as
// /b/apps/edit and so on.
std::string FindProgram(std::string_view programName) {
  const QString name = QString::fromUtf8(programName.data(), qsizetype(programName.size()));
  if (name.isEmpty() || name.contains('/')) return {};
  const QDir dir(ExecutableDir());
  if (IsExecutableFile(dir.filePath(name))) return dir.absoluteFilePath(name).toStdString();
  QDir parent(dir);
  if (!parent.cdUp()) return {};
  for (const QString& sibling : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString path = parent.filePath(sibling + '/' + name);
    if (IsExecutableFile(path)) return QFileInfo(path).absoluteFilePath().toStdString();
  }
  return {};
}

status_t LaunchAsync(std::string_view signature, const Messenger& replyTo, uint32_t replyWhat) {
  if (!bus::BusName(signature) || !replyTo.IsValid()) return B_BAD_VALUE;
  return SpawnDetachedThread(
      "launch", [signature = std::string(signature), replyTo, replyWhat]() -> int32_t {
        Message outcome(replyWhat);
        outcome.AddInt32(kLaunchStatusField, Launch(signature));
        // Asked whatever Launch returned, so B_ALREADY_RUNNING also comes with the running team.
        const std::vector<team_id> owners = GetAppList(signature);
        outcome.AddString(kLaunchTeamField, owners.empty() ? team_id() : owners.front());
        // A reply messenger whose target has gone has nobody to tell.
        return replyTo.SendMessage(outcome) == B_OK ? 0 : 1;
      });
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

team_id OwnerOf(std::string_view signature) {
  const std::vector<team_id> owners = GetAppList(signature);
  return owners.empty() ? team_id() : owners.front();
}

bool IsOwnedBy(std::string_view signature, const team_id& team) {
  // An empty team would otherwise equal the empty owner of a name nobody holds.
  if (team.empty()) return false;
  const auto name = bus::BusName(signature);
  return name && bus::NameOwner(*name) == QString::fromStdString(team);
}

status_t AskOwner(std::string_view signature, team_id* owner, bigtime_t timeout) {
  // Cleared first, so every error leaves it empty; B_OK with an empty owner means that nobody has
  // the name.
  owner->clear();
  const auto name = bus::BusName(signature);
  if (!name) return B_BAD_VALUE;
  QString unique;
  // Rounds microseconds up to whole milliseconds: 1500 gives 2, and 0 is raised to 1. The upper
  // bound stays below INT_MAX, which libdbus takes as no timeout.
  const int timeoutMs = int(std::clamp<bigtime_t>((timeout + 999) / 1000, 1, INT_MAX - 1));
  const status_t asked = bus::AskNameOwner(*name, &unique, timeoutMs);
  if (asked == B_NO_REPLY) return B_TIMED_OUT;  // the bus library's own timeout
  if (asked == B_OK) *owner = unique.toStdString();
  return asked;
}

status_t AskProcessOf(const team_id& team, bigtime_t timeout, ProcessIdDone done) {
  const int timeoutMs = int(std::clamp<bigtime_t>((timeout + 999) / 1000, 1, INT_MAX - 1));
  const bool asked = bus::CallInBusThread(
      bus::DaemonCall("GetConnectionUnixProcessID", {QString::fromStdString(team)}), timeoutMs,
      [done = std::move(done)](const QDBusMessage& response, bool /*timeWasUp*/) {
        const bus::DaemonAnswer answer = bus::DaemonAnswer::Of(response);
        bool ok = false;
        const uint32_t pid = answer.IsReply() && !answer.arguments.isEmpty()
                                 ? answer.arguments.constFirst().toUInt(&ok)
                                 : 0;
        // Stays false for an error answer, a reply without arguments or one that is no number; the
        // branch below tells these apart.
        if (ok) {
          done(B_OK, pid);
        } else {
          done(answer.errorName == QLatin1String(bus::kLimitsExceededError)
                   ? B_BUSY
                   : answer.IsReply() ? B_BAD_DATA : bus::StatusForError(answer.errorName),
               0);
        }
      });
  return asked ? B_OK : B_ERROR;
}

}  // namespace platform::roster

#include "platform/bus/application.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QFileInfo>
#include <QMetaObject>
#include <atomic>
#include <mutex>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_endpoint.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/local_target.h"
#include "platform/core/diagnostics.h"
#include "platform/bus/looper_queue.h"

namespace platform {
namespace {

std::atomic<Application*> current_application{nullptr};

// What Messengers of any thread need to know about the running Application.
struct LocalApplication {
  std::mutex mutex;
  std::string signature;
  std::weak_ptr<LooperQueue> queue;
  bool ownsSignature = false;
};

LocalApplication& Local() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static LocalApplication* const local = new LocalApplication;
  return *local;
}

// Whether messages to the application's signature stay in this program.
void SetOwnsSignature(bool owns) {
  LocalApplication& local = Local();
  std::lock_guard lock(local.mutex);
  local.ownsSignature = owns;
}

}  // namespace

std::shared_ptr<LooperQueue> LocalApplicationQueue(std::string_view signature,
                                                   const team_id& team) {
  LocalApplication& local = Local();
  {
    std::lock_guard lock(local.mutex);
    if (!local.ownsSignature || local.signature != signature) return nullptr;
  }
  if (!team.empty() && team != OwnTeam()) return nullptr;
  std::lock_guard lock(local.mutex);
  return local.queue.lock();
}

team_id OwnTeam() {
  QDBusConnection connection = bus::Connection();
  return connection.isConnected() ? connection.baseService().toStdString() : team_id();
}

Application::Application(std::string signature) : signature_(std::move(signature)) {
  // Nothing is handled before ReadyToRun has run.
  HoldMessages(true);
  current_application.store(this);
  LocalApplication& local = Local();
  std::lock_guard lock(local.mutex);
  local.signature = signature_;
  local.queue = queue_;
  local.ownsSignature = true;  // until Run finds the name taken
}

Application::~Application() {
  {
    LocalApplication& local = Local();
    std::lock_guard lock(local.mutex);
    local.queue.reset();
    local.ownsSignature = false;
  }
  endpoint_.reset();
  Application* self = this;
  current_application.compare_exchange_strong(self, nullptr);
}

Application* Application::Current() { return current_application.load(); }

status_t Application::GetAppInfo(app_info* info) const {
  if (info == nullptr) return B_BAD_VALUE;
  info->signature = signature_;
  info->team = OwnTeam();
  const QString executable = QCoreApplication::instance() != nullptr
                                 ? QCoreApplication::applicationFilePath()
                                 : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  info->ref = EntryRef::FromPath(executable.toStdString());
  info->device = executable.isEmpty() ? dev_t(B_ENTRY_NOT_FOUND) : dev_for_path(info->ref.Path());
  return info->device < 0 ? B_ENTRY_NOT_FOUND : B_OK;
}

int Application::Run() {
  if (QCoreApplication::instance() == nullptr) {
    WriteDiagnostic(signature_ + ": construct the Qt application object before Run\n");
    return 1;
  }
  const auto busName = bus::BusName(signature_);
  if (!busName) {
    WriteDiagnostic(signature_ + ": this signature has no bus name\n");
    return 1;
  }
  endpoint_ = std::make_unique<BusEndpoint>(this, *busName, incoming_limits_);
  const status_t claimed = endpoint_->Open();
  if (claimed != B_OK && claimed != B_ALREADY_RUNNING) {
    const QDBusError error = bus::Connection().lastError();
    const std::string reason = error.isValid() ? error.message().toStdString()
                                               : "the bus refused the name " + busName->toStdString();
    WriteDiagnostic(signature_ + ": cannot join the session bus: " + reason + "\n");
    endpoint_.reset();
    SetOwnsSignature(false);
    BusUnreachable(reason);
    return 1;
  }
  another_instance_ = claimed == B_ALREADY_RUNNING;
  if (another_instance_) SetOwnsSignature(false);
  endpoint_->WatchConnection([this] {
    bus_lost_.store(true);
    PostMessage(B_BUS_LOST);
  });

  ReadyToRun();
  if (!quit_requested_.load()) HoldMessages(false);
  int exitCode = 0;
  if (!quit_requested_.load()) {
    *in_loop_ = true;
    exitCode = QCoreApplication::exec();
    *in_loop_ = false;
  }
  // Leave the bus first, so that no new message arrives, then answer the ones still queued.
  // From now on the signature is nobody's in this program either: a message to it fails
  // at once instead of waiting in a queue that is never handled again.
  endpoint_.reset();
  SetOwnsSignature(false);
  DiscardMessages();
  return bus_lost_.load() ? 1 : exitCode;
}

void Application::Quit() {
  if (quit_requested_.exchange(true)) return;
  HoldMessages(true);
  // Ends the loop from the main thread; a quit that comes before the loop starts keeps Run
  // from starting it, and one left over after Run returned does nothing.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [inLoop = std::weak_ptr<bool>(in_loop_)] {
        if (auto running = inLoop.lock(); running && *running) QCoreApplication::exit(0);
      },
      Qt::QueuedConnection);
}

void Application::DispatchToLooper(Message& message) {
  switch (message.what) {
    case B_QUIT_REQUESTED:
      if (QuitRequested()) Quit();
      return;
    case B_BUS_LOST:
      BusLost();
      return;
    case B_REFS_RECEIVED:
      RefsReceived(message);
      return;
    case B_ABOUT_REQUESTED:
      AboutRequested();
      return;
    default:
      MessageReceived(message);
  }
}

void Application::BusLost() {
  if (QuitRequested()) Quit();
}

void Application::MessageReceived(Message& message) {
  if (message.what == B_QUIT_REQUESTED && QuitRequested()) Quit();
}

}  // namespace platform

#include "platform/bus/bus_thread.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/bus/bus_daemon.h"

namespace platform::bus {
namespace {

using Clock = std::chrono::steady_clock;

// An object that lives in the connection's thread: the bus library creates the connection's
// interface to the bus daemon there, beside the connection itself.
QObject* BusThreadObject() {
  QDBusConnection connection = Connection();
  if (!connection.isConnected()) return nullptr;
  return connection.interface();
}

// The bus library ends a call whose time is up with a NoReply error, as it does one whose
// receiver left: the time taken tells them apart (its timers may fire 5 % early).
bool TimeWasUp(Clock::time_point started, int timeoutMs) {
  if (timeoutMs == INT_MAX) return false;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  return elapsed.count() >= int64_t(timeoutMs) * 9 / 10;
}

// In the bus thread: sends `call`, and reads its answer there.
void StartCall(const QDBusMessage& call, int timeoutMs, ReadAnswer read) {
  const Clock::time_point started = Clock::now();
  auto* watcher = new QDBusPendingCallWatcher(Connection().asyncCall(call, timeoutMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [started, timeoutMs, read = std::move(read)](QDBusPendingCallWatcher* done) {
                     read(done->reply(), TimeWasUp(started, timeoutMs));
                     done->deleteLater();
                   });
}

}  // namespace

QThread* BusThread() {
  QObject* object = BusThreadObject();
  return object != nullptr ? object->thread() : nullptr;
}

bool InBusThread() {
  QThread* thread = BusThread();
  return thread != nullptr && thread == QThread::currentThread();
}

bool RunInBusThread(std::function<void()> work) {
  QObject* object = BusThreadObject();
  if (object == nullptr) return false;
  return QMetaObject::invokeMethod(object, std::move(work), Qt::QueuedConnection);
}

void WakeReading() {
  RunInBusThread([] {
    // The answer, unread, is released in this thread by the bus library.
    Connection().asyncCall(DaemonCall("GetId", {}));
  });
}

bool CallInBusThread(QDBusMessage call, int timeoutMs, ReadAnswer read) {
  return RunInBusThread([call = std::move(call), timeoutMs, read = std::move(read)]() mutable {
    StartCall(call, timeoutMs, std::move(read));
  });
}

status_t CallAndWait(QDBusMessage call, int timeoutMs, const ReadAnswer& read) {
  if (InBusThread()) return B_NOT_ALLOWED;
  struct Done {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  const auto done = std::make_shared<Done>();
  const bool handed = CallInBusThread(
      std::move(call), timeoutMs, [done, &read](const QDBusMessage& response, bool timeWasUp) {
        read(response, timeWasUp);
        {
          std::lock_guard lock(done->mutex);
          done->done = true;
        }
        done->ended.notify_all();
      });
  if (!handed) return B_ERROR;
  // The bus library ends every call: with its answer, an error, or its timeout.
  std::unique_lock lock(done->mutex);
  done->ended.wait(lock, [&done] { return done->done; });
  return B_OK;
}

}  // namespace platform::bus

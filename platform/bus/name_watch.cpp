// roster::WatchName: the owner of a signature's name, watched through the bus daemon's
// NameOwnerChanged signal.
#include <QAbstractEventDispatcher>
#include <QDBusServiceWatcher>
#include <QThread>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/roster.h"

namespace platform::roster {

struct NameWatch::Impl {
  std::unique_ptr<QDBusServiceWatcher> watcher;
};

NameWatch::NameWatch() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr member cannot delete an incomplete
// type.
NameWatch::~NameWatch() = default;

std::unique_ptr<NameWatch> WatchName(std::string_view signature, const Messenger& target,
                                     uint32_t what) {
  const auto name = bus::BusName(signature);
  // The watcher's signal reaches this thread through its event processing, so without a dispatcher
  // the watch would exist but stay silent.
  if (!name || QThread::currentThread()->eventDispatcher() == nullptr) return nullptr;
  QDBusConnection connection = bus::Connection();
  if (!connection.isConnected()) return nullptr;
  // The private constructor is open to this friend function but not to std::make_unique.
  std::unique_ptr<NameWatch> watch(new NameWatch);
  watch->impl_->watcher = std::make_unique<QDBusServiceWatcher>(
      *name, connection, QDBusServiceWatcher::WatchForOwnerChange);
  // The watcher is also the receiver of its own signal, so the connection ends with the NameWatch
  // that owns it. The lambda keeps its own copy of the signature, since the caller's string_view
  // may be gone by the first change.
  QObject::connect(watch->impl_->watcher.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                   watch->impl_->watcher.get(),
                   [signature = std::string(signature), target, what](
                       const QString& /*name*/, const QString& /*oldOwner*/,
                       const QString& newOwner) {
                     Message change(what);
                     change.AddString(kWatchTeamField, newOwner.toStdString());
                     change.AddString(kWatchSignatureField, signature);
                     target.SendMessage(change);
                   });
  return watch;
}

}  // namespace platform::roster

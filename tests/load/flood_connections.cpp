#include "flood_connections.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QThread>
#include <deque>

#include "platform/bus/bus_transport.h"
#include "platform/core/message.h"
#include "protocol/protocol.h"

namespace load_test {
namespace {

// Wakes the test's event loop (RunUntil) after a count changed in the bus thread.
void WakeMainThread() {
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, [] {}, Qt::QueuedConnection);
}

QDBusMessage DeliverCall(const QString& destination, const QByteArray& bytes) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      destination, QLatin1String(platform::bus::kObjectPath),
      QLatin1String(platform::bus::kInterface), QLatin1String(platform::bus::kDeliverMethod));
  call << bytes;
  return call;
}

}  // namespace

struct FloodConnections::Link {
  std::string signature;
  QString connection_name;
  QDBusConnection connection{QString()};
  std::unique_ptr<Inbox> inbox;
  std::deque<MakeBytes> queued;  // touched in the bus thread only, once open
  bool sending = false;
};

// The exported object of one connection: counts what arrives, answers waited calls.
class FloodConnections::Inbox : public QDBusVirtualObject {
 public:
  explicit Inbox(FloodConnections* owner) : owner_(owner) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
    if (call.member() != QLatin1String(platform::bus::kDeliverMethod)) return false;
    const QList<QVariant> arguments = call.arguments();
    platform::Message message;
    if (arguments.size() == 1) {
      (void)platform::bus::UnflattenFromBytes(arguments.constFirst().toByteArray(), &message);
    }
    if (call.isReplyRequired()) connection.send(call.createReply(QVariant(QByteArray())));
    {
      std::lock_guard lock(owner_->mutex_);
      Counts& counts = owner_->counts_;
      ++counts.answers;
      if (message.what == protocol::MSG_THINK_OK) ++counts.think_answers;
      if (message.what == protocol::MSG_ERROR) ++counts.errors;
      counts.last_answer_ms = owner_->clock_.elapsed();
    }
    // Once the call is released, a message read past the bus library's limit is read on.
    QDBusConnection again = connection;
    QMetaObject::invokeMethod(this, [again]() mutable {
      again.asyncCall(QDBusMessage::createMethodCall(
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
          QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }, Qt::QueuedConnection);
    WakeMainThread();
    return true;
  }

 private:
  FloodConnections* owner_;
};

FloodConnections::FloodConnections(const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    auto link = std::make_unique<Link>();
    link->signature = prefix + std::to_string(i);
    link->connection_name = QStringLiteral("flood-%1").arg(i);
    links_.push_back(std::move(link));
  }
}

FloodConnections::~FloodConnections() {
  for (auto& link : links_) {
    if (!link->connection.isConnected()) continue;
    link->connection.unregisterObject(QLatin1String(platform::bus::kObjectPath));
    Inbox* inbox = link->inbox.get();
    QThread* here = QThread::currentThread();
    // Pending work of the bus thread ends first; then the object comes back to be destroyed.
    QMetaObject::invokeMethod(inbox, [inbox, here] { inbox->moveToThread(here); },
                              Qt::BlockingQueuedConnection);
    link->inbox.reset();
    QDBusConnection::disconnectFromBus(link->connection_name);
  }
}

bool FloodConnections::Open() {
  for (auto& link : links_) {
    link->connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, link->connection_name);
    if (!link->connection.isConnected()) return false;
    link->inbox = std::make_unique<Inbox>(this);
    link->inbox->moveToThread(link->connection.interface()->thread());
    if (!link->connection.registerVirtualObject(QLatin1String(platform::bus::kObjectPath),
                                                link->inbox.get()))
      return false;
    const auto name = platform::bus::BusName(link->signature);
    if (!name || !link->connection.registerService(*name)) return false;
  }
  clock_.start();
  return true;
}

const std::string& FloodConnections::Signature(int i) const { return links_[size_t(i)]->signature; }

void FloodConnections::Send(int i, MakeBytes make) {
  Link* link = links_[size_t(i)].get();
  {
    std::lock_guard lock(mutex_);
    ++counts_.sent;
  }
  QMetaObject::invokeMethod(link->inbox.get(), [this, link, make = std::move(make)]() mutable {
    link->queued.push_back(std::move(make));
    if (!link->sending) SendNext(*link);
  }, Qt::QueuedConnection);
}

// In the bus thread: sends the next queued request of `link`, waiting for its acknowledgement.
void FloodConnections::SendNext(Link& link) {
  if (link.queued.empty()) {
    link.sending = false;
    return;
  }
  link.sending = true;
  const MakeBytes make = std::move(link.queued.front());
  link.queued.pop_front();
  auto* watcher = new QDBusPendingCallWatcher(link.connection.asyncCall(
      DeliverCall(*platform::bus::BusName(protocol::COGITRON_SIG), make()), 600000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [this, &link](QDBusPendingCallWatcher* done) {
                     {
                       std::lock_guard lock(mutex_);
                       if (done->isError()) ++counts_.refused;
                       else ++counts_.acknowledged;
                     }
                     done->deleteLater();
                     WakeMainThread();
                     SendNext(link);
                   });
}

FloodConnections::Counts FloodConnections::Totals() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

}  // namespace load_test

#include "platform/bus/bus_endpoint.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_thread.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/looper.h"

namespace platform {
namespace {

// How often the connection is checked. The bus library notices a closed socket on its own;
// this only bounds how long a program keeps running after its bus went away.
constexpr int kWatchIntervalMs = 200;

}  // namespace

// The exported object. It lives in the bus thread (bus_thread.h), where the bus library hands
// it each incoming call: the call is turned into a Message there and queued, and the bus
// library releases the call there. Only the
// one Deliver method is answered here: every other call is left to the bus library, which
// answers introspection and refuses the rest.
class BusEndpoint::Receiver : public QDBusVirtualObject {
 public:
  Receiver(Looper* target, IncomingLimits limits) : target_(target), limits_(limits) {}

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "  <interface name=\"%1\">\n"
        "    <method name=\"%2\">\n"
        "      <arg name=\"message\" type=\"ay\" direction=\"in\"/>\n"
        "      <arg name=\"reply\" type=\"ay\" direction=\"out\"/>\n"
        "    </method>\n"
        "  </interface>\n")
        .arg(QLatin1String(bus::kInterface), QLatin1String(bus::kDeliverMethod));
  }

  bool handleMessage(const QDBusMessage& call, const QDBusConnection& connection) override {
    if (call.type() != QDBusMessage::MethodCallMessage ||
        call.member() != QLatin1String(bus::kDeliverMethod) ||
        (!call.interface().isEmpty() && call.interface() != QLatin1String(bus::kInterface)))
      return false;
    const bool waiting = call.isReplyRequired();
    // A large call is released once this returns, unless a reply channel keeps it (which wakes
    // reading again when it lets go).
    if (bus::CallBytes(call) >= bus::kWakeReadingBytes) bus::WakeReading();
    if (call.signature() != QLatin1String("ay")) {
      RefuseAsBadMessage(call, connection, waiting);
      return true;
    }
    const QByteArray bytes = call.arguments().constFirst().toByteArray();
    if (!WithinLimits(bytes)) {
      if (waiting)
        connection.send(call.createErrorReply(
            QLatin1String(bus::kTooBigError),
            QStringLiteral("The message is larger than its receiver takes")));
      return true;
    }
    Message message;
    if (bus::UnflattenFromBytes(bytes, &message) != B_OK) {
      RefuseAsBadMessage(call, connection, waiting);
      return true;
    }
    message.SetDelivery(call.service().toStdString(),
                        waiting ? std::make_shared<bus::BusReplyChannel>(call) : nullptr);
    // A message refused by the queue is dropped here; its reply channel answers the sender.
    target_->PostMessage(std::move(message));
    return true;
  }

 private:
  // True when `bytes` are no longer than the limit and announce no more fields than it:
  // checked on the header alone, before anything is read into a message.
  bool WithinLimits(const QByteArray& bytes) const {
    const size_t size = size_t(bytes.size());
    if (size > limits_.max_bytes || size > bus::kMaxFlattenedSize) return false;
    const std::optional<uint32_t> fields = Message::FlattenedFieldCount(
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.constData()), size));
    return !fields || *fields <= limits_.max_fields;  // a bad header is refused as such
  }

  static void RefuseAsBadMessage(const QDBusMessage& call, const QDBusConnection& connection,
                                 bool waiting) {
    if (waiting)
      connection.send(call.createErrorReply(QLatin1String(bus::kBadMessageError),
                                            QStringLiteral("Not a flattened message")));
  }

  Looper* target_;
  IncomingLimits limits_;
};

BusEndpoint::BusEndpoint(Looper* target, QString busName, IncomingLimits limits)
    : target_(target), busName_(std::move(busName)), limits_(limits) {}

BusEndpoint::~BusEndpoint() {
  QDBusConnection connection = bus::Connection();
  if (ownsName_ && connection.isConnected()) bus::ReleaseName(busName_);
  if (exported_) connection.unregisterObject(QLatin1String(bus::kObjectPath));
  // The calls already handed to the object are delivered first; then it comes back to this
  // thread, where it is destroyed.
  if (receiver_ != nullptr && receiver_->thread() != QThread::currentThread()) {
    QThread* here = QThread::currentThread();
    Receiver* receiver = receiver_.get();
    QMetaObject::invokeMethod(
        receiver, [receiver, here] { receiver->moveToThread(here); },
        Qt::BlockingQueuedConnection);
  }
}

status_t BusEndpoint::Open() {
  QDBusConnection connection = bus::Connection();
  if (!connection.isConnected()) return B_ERROR;
  receiver_ = std::make_unique<Receiver>(target_, limits_);
  if (QThread* busThread = bus::BusThread(); busThread != nullptr) receiver_->moveToThread(busThread);
  exported_ = connection.registerVirtualObject(QLatin1String(bus::kObjectPath), receiver_.get());
  if (!exported_) return B_ERROR;
  const status_t claimed = bus::RequestName(busName_);
  ownsName_ = claimed == B_OK;
  return claimed;
}

void BusEndpoint::WatchConnection(std::function<void()> onLost) {
  watch_ = std::make_unique<QTimer>();
  watch_->setInterval(kWatchIntervalMs);
  QObject::connect(watch_.get(), &QTimer::timeout, [this, onLost = std::move(onLost)] {
    if (bus::Connection().isConnected()) return;
    watch_->stop();
    ownsName_ = false;
    onLost();
  });
  watch_->start();
}

}  // namespace platform

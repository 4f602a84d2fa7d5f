#include "platform/bus/bus_transport.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_thread.h"
#include "platform/core/bus_name.h"

namespace platform::bus {
namespace {

using Clock = std::chrono::steady_clock;

// INT_MAX milliseconds is the bus library's "no timeout".
constexpr int kNoTimeoutMs = INT_MAX;

// The call timeout in the bus library's milliseconds, rounded up so that it never ends early.
int CallTimeoutMs(bigtime_t timeout) {
  if (timeout == B_INFINITE_TIMEOUT) return kNoTimeoutMs;
  if (timeout <= 0) return 1;
  return int(std::min<bigtime_t>((timeout + 999) / 1000, kNoTimeoutMs - 1));
}

// The bus library ends a call whose time is up with the same NoReply error that the bus daemon
// gives for a receiver that left without replying; the time taken tells them apart. Its timers
// may fire a little early (coarse timers allow 5 %), hence the margin.
bool TimeWasUp(Clock::time_point started, int timeoutMs) {
  if (timeoutMs == kNoTimeoutMs) return false;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  return elapsed.count() >= int64_t(timeoutMs) * 9 / 10;
}

// The status and reply of the answer to a Deliver call.
status_t ReadResponse(const QDBusMessage& response, bool timeWasUp, Message* answer) {
  status_t status = B_ERROR;
  if (response.type() == QDBusMessage::ReplyMessage) {
    const QList<QVariant> arguments = response.arguments();
    status = arguments.size() == 1 && arguments.constFirst().metaType().id() == QMetaType::QByteArray
                 ? UnflattenFromBytes(arguments.constFirst().toByteArray(), answer)
                 : B_BAD_DATA;
    if (status == B_OK) answer->SetDelivery(response.service().toStdString(), nullptr);
  } else if (response.type() == QDBusMessage::ErrorMessage) {
    status = StatusForError(response.errorName());
    if (status == B_NO_REPLY && timeWasUp &&
        response.errorName() != QLatin1String(kNoReplyError))
      status = B_TIMED_OUT;
  }
  if (status != B_OK) *answer = Message();
  return status;
}

// The flattened form of `message`, when it is small enough to travel.
std::optional<QByteArray> BytesToSend(const Message& message) {
  QByteArray bytes = FlattenToBytes(message);
  if (size_t(bytes.size()) > kMaxFlattenedSize) return std::nullopt;
  return bytes;
}

// The call that carries `message` to `destination`; nullopt when the message is too big.
std::optional<QDBusMessage> DeliveryCall(const QString& destination, const Message& message) {
  std::optional<QByteArray> bytes = BytesToSend(message);
  if (!bytes) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(
      destination, QLatin1String(kObjectPath), QLatin1String(kInterface),
      QLatin1String(kDeliverMethod));
  call << *bytes;
  // A message never starts its target: starting programs is the roster's job.
  call.setAutoStartService(false);
  return call;
}

// In the bus thread: releases a received call, and has the connection read again when the
// call was large (bus_thread.h).
void ReleaseCall(QDBusMessage call) {
  const bool large = CallBytes(call) >= kWakeReadingBytes;
  call = QDBusMessage();
  if (large) WakeReading();
}

}  // namespace

qsizetype CallBytes(const QDBusMessage& call) {
  const QList<QVariant> arguments = call.arguments();
  if (arguments.size() != 1 || arguments.constFirst().metaType().id() != QMetaType::QByteArray)
    return 0;
  return arguments.constFirst().toByteArray().size();
}

std::optional<QString> BusName(std::string_view signature) {
  const auto name = BusNameForSignature(signature);
  if (!name) return std::nullopt;
  return QString::fromStdString(*name);
}

QByteArray FlattenToBytes(const Message& message) {
  const std::vector<std::byte> flat = message.Flatten();
  return QByteArray(reinterpret_cast<const char*>(flat.data()), qsizetype(flat.size()));
}

status_t UnflattenFromBytes(const QByteArray& bytes, Message* message) {
  return Message::Unflatten(
      std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.constData()),
                                 size_t(bytes.size())),
      message);
}

status_t SendOneWay(const QString& destination, const Message& message) {
  const std::optional<QDBusMessage> call = DeliveryCall(destination, message);
  if (!call) return B_MESSAGE_TOO_BIG;
  // QDBusConnection::send marks a method call "no reply expected".
  return Connection().send(*call) ? B_OK : B_ERROR;
}

status_t SendAndWait(const QString& destination, const Message& message, Message* reply,
                     bigtime_t timeout) {
  Message answer;
  std::optional<QDBusMessage> call = DeliveryCall(destination, message);
  if (!call) {
    if (reply != nullptr) *reply = Message();
    return B_MESSAGE_TOO_BIG;
  }
  // The call is made, and its answer read and released, in the bus thread.
  status_t status = B_ERROR;
  const status_t asked = CallAndWait(std::move(*call), CallTimeoutMs(timeout),
                                     [&status, &answer](const QDBusMessage& response, bool timeWasUp) {
                                       status = ReadResponse(response, timeWasUp, &answer);
                                     });
  if (asked != B_OK) status = asked;
  if (status != B_OK) answer = Message();
  if (reply != nullptr) *reply = std::move(answer);
  return status;
}

status_t SendAsync(const QString& destination, const Message& message, bigtime_t timeout,
                   CallDone done) {
  // The answer is handed over by the event loop of this thread: without one it never would be.
  if (QThread::currentThread()->eventDispatcher() == nullptr) return B_NOT_ALLOWED;
  QDBusConnection connection = Connection();
  if (!connection.isConnected()) return B_ERROR;
  const std::optional<QDBusMessage> call = DeliveryCall(destination, message);
  if (!call) return B_MESSAGE_TOO_BIG;
  const int timeoutMs = CallTimeoutMs(timeout);
  const Clock::time_point started = Clock::now();
  // The watcher lives in this thread and reports even a call that failed at once. In the main
  // thread the application object owns it, so that a call still pending when the program
  // ends is released with the application instead of outliving it.
  QCoreApplication* application = QCoreApplication::instance();
  QObject* owner =
      application != nullptr && application->thread() == QThread::currentThread() ? application
                                                                                  : nullptr;
  auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(*call, timeoutMs), owner);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [started, timeoutMs, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                     Message answer;
                     const status_t status =
                         ReadResponse(finished->reply(), TimeWasUp(started, timeoutMs), &answer);
                     // The reply message goes with the watcher, which is released in the bus
                     // thread (bus_thread.h).
                     if (QThread* busThread = BusThread(); busThread != nullptr) {
                       finished->setParent(nullptr);
                       finished->moveToThread(busThread);
                     }
                     finished->deleteLater();
                     done(status, std::move(answer));
                   });
  return B_OK;
}

BusReplyChannel::BusReplyChannel(QDBusMessage call) : call_(std::move(call)) {}

// The call is released in the bus thread, with the reply made from it there.
BusReplyChannel::~BusReplyChannel() {
  if (answered_) return;
  RunInBusThread([call = std::exchange(call_, QDBusMessage())]() mutable {
    Connection().send(call.createErrorReply(
        QLatin1String(kNoReplyError), QStringLiteral("The message was dropped without a reply")));
    ReleaseCall(std::move(call));
  });
}

status_t BusReplyChannel::Send(const Message& reply) {
  if (answered_) return B_BAD_VALUE;
  // A reply too big to travel leaves the call unanswered: the destructor tells the sender.
  std::optional<QByteArray> bytes = BytesToSend(reply);
  if (!bytes) return B_MESSAGE_TOO_BIG;
  answered_ = true;
  const bool handed = RunInBusThread(
      [call = std::exchange(call_, QDBusMessage()), bytes = std::move(*bytes)]() mutable {
        Connection().send(call.createReply(QVariant(bytes)));
        ReleaseCall(std::move(call));
      });
  return handed ? B_OK : B_ERROR;
}

}  // namespace platform::bus

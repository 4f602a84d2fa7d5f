#include "platform/bus_transport.h"

#include <QDBusConnection>
#include <climits>

#include "platform/bus_daemon.h"
#include "platform/bus_name.h"

namespace platform::bus {
namespace {

// A waiting send has no time limit of its own (the receiver answers at once by contract);
// INT_MAX milliseconds is the bus library's "no timeout".
constexpr int kNoTimeout = INT_MAX;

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

}  // namespace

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

status_t SendAndWait(const QString& destination, const Message& message, Message* reply) {
  Message answer;
  const std::optional<QDBusMessage> call = DeliveryCall(destination, message);
  if (!call) {
    if (reply != nullptr) *reply = Message();
    return B_MESSAGE_TOO_BIG;
  }
  const QDBusMessage response = Connection().call(*call, QDBus::Block, kNoTimeout);
  status_t status = B_ERROR;
  if (response.type() == QDBusMessage::ReplyMessage) {
    const QList<QVariant> arguments = response.arguments();
    status = arguments.size() == 1 && arguments.constFirst().metaType().id() == QMetaType::QByteArray
                 ? UnflattenFromBytes(arguments.constFirst().toByteArray(), &answer)
                 : B_BAD_DATA;
    if (status == B_OK) answer.SetDelivery(response.service().toStdString(), nullptr);
  } else if (response.type() == QDBusMessage::ErrorMessage) {
    status = StatusForError(response.errorName());
  }
  if (status != B_OK) answer = Message();
  if (reply != nullptr) *reply = std::move(answer);
  return status;
}

BusReplyChannel::BusReplyChannel(QDBusMessage call) : call_(std::move(call)) {}

BusReplyChannel::~BusReplyChannel() {
  if (answered_) return;
  Connection().send(call_.createErrorReply(
      QLatin1String(kNoReplyError), QStringLiteral("The message was dropped without a reply")));
}

status_t BusReplyChannel::Send(const Message& reply) {
  if (answered_) return B_BAD_VALUE;
  // A reply too big to travel leaves the call unanswered: the destructor tells the sender.
  std::optional<QByteArray> bytes = BytesToSend(reply);
  if (!bytes) return B_MESSAGE_TOO_BIG;
  answered_ = true;
  return Connection().send(call_.createReply(QVariant(*bytes))) ? B_OK : B_ERROR;
}

}  // namespace platform::bus

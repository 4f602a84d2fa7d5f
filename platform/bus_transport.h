#pragma once
// How messages travel between programs on the session bus (internal to the platform
// library; docs/bus-names.md). Every program exports one object, kObjectPath, with
// one method, kInterface.kDeliverMethod, that takes a flattened message ("ay") and answers
// with the flattened reply ("ay"). A one-way send is a call flagged "no reply expected"; a
// waiting send is a call whose answer the receiver delays until its handler replies.
#include <QByteArray>
#include <QDBusMessage>
#include <QString>
#include <cstddef>
#include <optional>

#include "platform/message.h"

namespace platform::bus {

inline constexpr const char* kObjectPath = "/io/halvane/Messaging";
inline constexpr const char* kInterface = "io.halvane.Messaging";
inline constexpr const char* kDeliverMethod = "Deliver";
// The largest flattened message that travels on the bus. A bus daemon drops the connection
// of a program that sends a message beyond its limit (32 MiB unless configured otherwise), and
// the bus library aborts a program that marshals an array beyond 64 MiB; what is left below
// 32 MiB is room for the call's header. Larger messages are refused before they are sent.
inline constexpr size_t kMaxFlattenedSize = (size_t(32) << 20) - (size_t(64) << 10);

// Error answers of the receiving side.
inline constexpr const char* kNoReplyError = "io.halvane.Messaging.Error.NoReply";
inline constexpr const char* kBadMessageError = "io.halvane.Messaging.Error.BadMessage";

// The bus name of a signature, as a QString; nullopt when the signature has none.
std::optional<QString> BusName(std::string_view signature);

QByteArray FlattenToBytes(const Message& message);
status_t UnflattenFromBytes(const QByteArray& bytes, Message* message);

// Hands `message` to the bus for `destination` (a well-known or unique name) as a one-way
// call that does not start the target. B_MESSAGE_TOO_BIG, and nothing sent, when its
// flattened form exceeds kMaxFlattenedSize.
status_t SendOneWay(const QString& destination, const Message& message);
// Calls `destination` and waits, without a time limit and without running an event loop,
// for the reply. `*reply` is emptied on any error; a message too big is refused as above.
status_t SendAndWait(const QString& destination, const Message& message, Message* reply);

// The reply channel of a message received from the bus with a sender waiting: answers the
// call with the reply, or with kNoReplyError when the message is dropped unanswered or its
// reply is too big to travel (Send then gives B_MESSAGE_TOO_BIG).
class BusReplyChannel : public ReplyChannel {
 public:
  explicit BusReplyChannel(QDBusMessage call);
  ~BusReplyChannel() override;
  status_t Send(const Message& reply) override;

 private:
  QDBusMessage call_;
  bool answered_ = false;
};

}  // namespace platform::bus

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
#include <functional>
#include <optional>

#include "platform/core/bigtime.h"
#include "platform/core/message.h"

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
// A message beyond what its receiver takes (IncomingLimits), refused before it is unflattened
// (the bus library has read it whole).
inline constexpr const char* kTooBigError = "io.halvane.Messaging.Error.TooBig";

// The bus name of a signature, as a QString; nullopt when the signature has none.
std::optional<QString> BusName(std::string_view signature);

// The bytes a Deliver call carries (0 for any other call).
qsizetype CallBytes(const QDBusMessage& call);

QByteArray FlattenToBytes(const Message& message);
status_t UnflattenFromBytes(const QByteArray& bytes, Message* message);

// Hands `message` to the bus for `destination` (a well-known or unique name) as a one-way
// call that does not start the target. B_MESSAGE_TOO_BIG, and nothing sent, when its
// flattened form exceeds kMaxFlattenedSize.
status_t SendOneWay(const QString& destination, const Message& message);
// Calls `destination` and waits, without running an event loop, at most `timeout` for the
// reply (B_INFINITE_TIMEOUT: no limit). B_TIMED_OUT once the time is up; a reply that comes
// later is dropped by the bus library. `*reply` is emptied on any error; a message too big
// is refused as above.
status_t SendAndWait(const QString& destination, const Message& message, Message* reply,
                     bigtime_t timeout);

// What an asynchronous call gives: its status and, on B_OK, the reply.
using CallDone = std::function<void(status_t status, Message reply)>;
// Calls `destination` and returns at once. `done` is called exactly once, later, in the
// calling thread's event loop: with the reply, with the error, or with B_TIMED_OUT once
// `timeout` has passed. Returns an error (and never calls `done`) only when nothing was sent:
// B_MESSAGE_TOO_BIG, B_NOT_ALLOWED when the calling thread has no event loop, B_ERROR
// without a bus.
status_t SendAsync(const QString& destination, const Message& message, bigtime_t timeout,
                   CallDone done);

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

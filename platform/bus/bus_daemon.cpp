/*
 * Puts questions to the session bus daemon and turns its answers into status codes and plain
 * strings. Each question is built by DaemonCall and sent through AskDaemon, which blocks in
 * CallAndWait while the bus thread copies the response into a DaemonAnswer. The callers then read
 * only that copy, so the D-Bus message itself stays in the bus thread.
 */
#include "platform/bus/bus_daemon.h"

#include <QDBusMessage>

#include "platform/bus/bus_thread.h"
#include "platform/bus/bus_transport.h"

namespace platform::bus {
namespace {

constexpr uint32_t kDoNotQueue = 4;          // DBUS_NAME_FLAG_DO_NOT_QUEUE
constexpr uint32_t kPrimaryOwner = 1;        // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
constexpr uint32_t kAlreadyOwner = 4;        // DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER
constexpr uint32_t kStartSuccess = 1;        // DBUS_START_REPLY_SUCCESS
constexpr uint32_t kStartAlreadyRunning = 2; // DBUS_START_REPLY_ALREADY_RUNNING

// Asks the daemon from the bus thread and waits for its answer.
DaemonAnswer AskDaemon(const char* method, const QVariantList& arguments,
                       int timeoutMs = kDaemonTimeoutMs) {
  DaemonAnswer answer;
  // Capturing `answer` by reference works because CallAndWait returns B_OK only after the callback
  // has run; on its errors the callback never runs.
  if (CallAndWait(DaemonCall(method, arguments), timeoutMs,
                  [&answer](const QDBusMessage& response, bool /*timeWasUp*/) {
                    answer = DaemonAnswer::Of(response);
                  }) != B_OK) {
    // Without a bus, or when called from the bus thread, no response exists. The made-up name
    // keeps errorName filled, and StatusForError turns it into B_ERROR.
    answer.errorName = QStringLiteral("org.freedesktop.DBus.Error.Disconnected");
  }
  return answer;
}

bool FirstUInt(const DaemonAnswer& reply, uint32_t* value) {
  if (!reply.IsReply() || reply.arguments.isEmpty()) return false;
  bool ok = false;
  *value = reply.arguments.constFirst().toUInt(&ok);
  return ok;
}

}  // namespace

DaemonAnswer DaemonAnswer::Of(const QDBusMessage& response) {
  DaemonAnswer answer;
  answer.reply = response.type() == QDBusMessage::ReplyMessage;
  // A response that is neither reply nor error gets a generic name in the next branch, so it still
  // counts as a failure.
  if (response.type() == QDBusMessage::ErrorMessage) answer.errorName = response.errorName();
  else if (!answer.reply) answer.errorName = QStringLiteral("org.freedesktop.DBus.Error.Failed");
  if (answer.reply) answer.arguments = response.arguments();
  return answer;
}

QDBusMessage DaemonCall(const char* method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
  call.setArguments(arguments);
  return call;
}

QDBusConnection Connection() { return QDBusConnection::sessionBus(); }

QString NameOwner(const QString& name) {
  QString owner;
  return AskNameOwner(name, &owner) == B_OK ? owner : QString();
}

status_t AskNameOwner(const QString& name, QString* owner, int timeoutMs) {
  // Cleared first, so every path but a real answer leaves the owner empty.
  owner->clear();
  const DaemonAnswer reply = AskDaemon("GetNameOwner", {name}, timeoutMs);
  if (reply.IsReply() && !reply.arguments.isEmpty()) {
    *owner = reply.arguments.constFirst().toString();
    return B_OK;
  }
  // Nobody owns the name: an answer. Anything else means the daemon could not be asked.
  if (reply.errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) return B_OK;
  // A full queue is told apart only here; StatusForError itself gives B_ERROR for that name.
  return reply.errorName == QLatin1String(kLimitsExceededError) ? B_BUSY : StatusForError(reply.errorName);
}

status_t RequestName(const QString& name) {
  const DaemonAnswer reply = AskDaemon("RequestName", {name, kDoNotQueue});
  uint32_t result = 0;
  if (!FirstUInt(reply, &result)) return B_ERROR;
  // Claiming a name this connection already holds counts as success; any other result, such as 3
  // (the name exists), gives B_ALREADY_RUNNING.
  if (result == kPrimaryOwner || result == kAlreadyOwner) return B_OK;
  return B_ALREADY_RUNNING;
}

// Waits for the daemon's answer but drops it, so ~BusEndpoint withdraws its object only after the
// release was answered or failed.
void ReleaseName(const QString& name) { AskDaemon("ReleaseName", {name}); }

status_t StartServiceByName(const QString& name, int timeoutMs) {
  // The flags must travel as an unsigned D-Bus integer; a bare 0 would be sent as a signed one.
  const DaemonAnswer reply = AskDaemon("StartServiceByName", {name, uint32_t(0)}, timeoutMs);
  if (!reply.IsReply()) return StatusForError(reply.errorName);
  uint32_t result = 0;
  if (!FirstUInt(reply, &result)) return B_ERROR;
  if (result == kStartSuccess) return B_OK;
  if (result == kStartAlreadyRunning) return B_ALREADY_RUNNING;
  return B_ERROR;
}

// A question that ran out of time arrives as NoReply and so gives B_NO_REPLY; telling the two
// apart takes the elapsed time, as ReadResponse does.
status_t StatusForError(const QString& errorName) {
  static const struct {
    const char* name;
    status_t status;
  } kTable[] = {
      {"org.freedesktop.DBus.Error.ServiceUnknown", B_NAME_NOT_FOUND},
      {"org.freedesktop.DBus.Error.NameHasNoOwner", B_NAME_NOT_FOUND},
      {"org.freedesktop.DBus.Error.NoReply", B_NO_REPLY},
      {"org.freedesktop.DBus.Error.UnknownObject", B_NO_REPLY},
      {"org.freedesktop.DBus.Error.Timeout", B_TIMED_OUT},
      {"org.freedesktop.DBus.Error.TimedOut", B_TIMED_OUT},
      {"org.freedesktop.DBus.Error.InvalidArgs", B_BAD_DATA},
      {kNoReplyError, B_NO_REPLY},
      {kBadMessageError, B_BAD_DATA},
      {kTooBigError, B_MESSAGE_TOO_BIG},
  };
  for (const auto& entry : kTable)
    if (errorName == QLatin1String(entry.name)) return entry.status;
  // Names not in the table, an empty one included, end here.
  return B_ERROR;
}

}  // namespace platform::bus

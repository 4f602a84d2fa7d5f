#pragma once
// Questions to the session bus daemon (internal to the platform library): who owns a name,
// claiming and releasing names, activation. Each is asked from the bus thread (bus_thread.h);
// the calling thread blocks without running an event loop until the answer has been read
// there, so it may be any thread but the bus thread and never delivers queued messages in
// passing.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include "platform/core/status.h"

namespace platform::bus {

// The session bus connection (shared by every thread of the program).
QDBusConnection Connection();

// How long a question to the bus daemon waits for its answer unless told otherwise.
inline constexpr int kDaemonTimeoutMs = 25000;

// The bus daemon refuses a message for a connection whose queue in the daemon is full.
inline constexpr const char* kLimitsExceededError = "org.freedesktop.DBus.Error.LimitsExceeded";

// What the daemon answered, read off its reply message (which is released in the bus thread).
struct DaemonAnswer {
  bool reply = false;
  QString errorName;        // the error, when not a reply
  QVariantList arguments;   // the reply's arguments (basic types only)
  bool IsReply() const { return reply; }
  static DaemonAnswer Of(const QDBusMessage& response);
};
// A call of `method` of the bus daemon with `arguments`.
QDBusMessage DaemonCall(const char* method, const QVariantList& arguments);

// Who owns `name`: B_OK with `*owner` its unique name, or empty when nobody owns it; an
// error, and `*owner` empty, when the daemon could not be asked or did not answer (B_BUSY
// when it refused the question or its answer because a queue was full).
status_t AskNameOwner(const QString& name, QString* owner, int timeoutMs = kDaemonTimeoutMs);

// The unique name of the connection that owns `name`; empty when nobody owns it or the bus
// cannot be asked.
QString NameOwner(const QString& name);

// Claims `name` without queueing and without replacing an owner: B_OK, B_ALREADY_RUNNING
// when another connection owns it, B_ERROR when the bus cannot be asked.
status_t RequestName(const QString& name);
void ReleaseName(const QString& name);

// Asks the daemon to start the service of `name` from its service file and waits (at most
// `timeoutMs`) until it owns its name: B_OK, B_ALREADY_RUNNING, B_NAME_NOT_FOUND when no
// service file names it, another error when the start failed.
status_t StartServiceByName(const QString& name, int timeoutMs);

// The status that stands for a D-Bus error reply.
status_t StatusForError(const QString& errorName);

}  // namespace platform::bus

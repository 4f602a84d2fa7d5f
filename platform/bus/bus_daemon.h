#pragma once
// Questions to the session bus daemon (internal to the platform library): who owns a name,
// claiming and releasing names, activation. Every call blocks without running an event loop,
// so it may be made from any thread and never delivers queued messages in passing.
#include <QDBusConnection>
#include <QString>

#include "platform/core/status.h"

namespace platform::bus {

// The session bus connection (shared by every thread of the program).
QDBusConnection Connection();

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

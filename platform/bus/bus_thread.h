#pragma once
// The thread that owns the session bus connection (internal to the platform library).
//
// The bus library reads and writes the connection's socket in a thread of its own, and only
// there may it turn its socket watches on and off. It stops reading while the messages it has
// read and not yet released pass 63 MiB, and turns reading on again from whichever thread
// releases the message that brings them below: in any other thread that switch is refused
// ("QSocketNotifier: Socket notifiers cannot be enabled or disabled from another thread") and
// the connection never reads again. So every message received from the bus (a call, the
// reply to a question, a signal) is released in this thread, and every blocking question is
// asked from it: other threads hand their work over and get plain values back.
#include <QDBusMessage>
#include <QtGlobal>
#include <functional>

#include "platform/core/status.h"

class QObject;
class QThread;

namespace platform::bus {

// The thread that owns the connection; nullptr without a bus.
QThread* BusThread();
// True in that thread.
bool InBusThread();
// Runs `work` in that thread, soon, after the work handed over before it. False, and `work`
// dropped in the calling thread, without a bus.
bool RunInBusThread(std::function<void()> work);

// Has the connection read again, in the bus thread, after a large message was released: the
// bus library turns reading on again then, but a message it had read past the limit waits in
// its buffer until more bytes arrive. A question to the bus daemon brings them.
void WakeReading();
// The received messages whose release wakes reading: those of at least this many bytes.
inline constexpr qsizetype kWakeReadingBytes = qsizetype(1) << 20;

// A call answered in the bus thread: `read` is called there, once, with the reply or error of
// `call` (the bus library's timeout error once `timeoutMs` has passed) and whether the time
// was up, and must keep nothing of the reply message. False, and `read` never called, without
// a bus.
using ReadAnswer = std::function<void(const QDBusMessage& response, bool timeWasUp)>;
bool CallInBusThread(QDBusMessage call, int timeoutMs, ReadAnswer read);

// As CallInBusThread, but waits for `read` to have run. B_NOT_ALLOWED from the bus thread
// itself (it would wait for itself), B_ERROR without a bus, B_OK once `read` has run.
status_t CallAndWait(QDBusMessage call, int timeoutMs, const ReadAnswer& read);

}  // namespace platform::bus

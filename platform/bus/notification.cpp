#include "platform/bus/notification.h"

#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_thread.h"

namespace platform::notification {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

status_t Show(std::string_view appName, std::string_view summary, std::string_view body) {
  QDBusConnection connection = bus::Connection();
  if (!connection.isConnected()) return B_ERROR;
  // org.freedesktop.Notifications.Notify(app_name, replaces_id, app_icon, summary, body,
  // actions, hints, expire_timeout): -1 lets the service choose how long it shows.
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  notify << FromUtf8(appName) << uint(0) << QString() << FromUtf8(summary) << FromUtf8(body)
         << QStringList() << QVariantMap() << int(-1);
  // Asked from the bus thread, where its answer is released.
  bus::DaemonAnswer reply;
  const status_t asked = bus::CallAndWait(
      notify, int(kShowTimeout / 1000),
      [&reply](const QDBusMessage& response, bool /*timeWasUp*/) {
        reply = bus::DaemonAnswer::Of(response);
      });
  if (asked != B_OK) return asked;
  if (reply.IsReply()) return B_OK;
  const status_t status = bus::StatusForError(reply.errorName);
  return status == B_NO_REPLY ? B_TIMED_OUT : status;
}

}  // namespace platform::notification

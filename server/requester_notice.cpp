#include "server/requester_notice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace server {
namespace {

constexpr const char* kTitle = "Cogitron information";
constexpr const char* kFinished = "Learning phase finished";
// Long enough for a notification daemon that is being started by the bus.
constexpr int kNotifyTimeoutMs = 5000;

}  // namespace

std::string LearningFinishedText(const std::string& signature) {
  return std::string(kTitle) + "\n" + signature + "\n" + kFinished;
}

bool ShowLearningFinished(const std::string& signature) {
  // The notification's title is the first line of the text, its body the rest.
  if (ShowNotification(kTitle, signature + "\n" + kFinished)) return true;
  std::string text = LearningFinishedText(signature) + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  return false;
}

bool ShowNotification(const std::string& title, const std::string& body) {
  QDBusMessage notify = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"),
      QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  notify << QStringLiteral("Cogitron") << uint(0) << QString() << QString::fromStdString(title)
         << QString::fromStdString(body) << QStringList() << QVariantMap() << int(-1);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage reply = bus.call(notify, QDBus::Block, kNotifyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace server

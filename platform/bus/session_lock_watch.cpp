/*
 * Subscribes to lock signals on two buses and turns them into posted messages. The constructor
 * creates the receiver and subscribes at once; from then on the Qt event loop drives the slots,
 * and both of them end in Lock, which posts the code. Nothing merges signals, so one locking of
 * the session can post several messages. The session bus connection is the process's shared one,
 * while the system bus gets a named connection that the receiver closes itself.
 */
#include "platform/bus/session_lock_watch.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

constexpr const char* kSystemConnectionName = "scribio-system-bus";

struct ScreenSaver {
  const char* name;
  const char* path;
};
// The services that say the screen saver became active, at the paths they emit it from.
constexpr ScreenSaver kScreenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};

}  // namespace

// Builds the label byte by byte: "4-a" gives "_34_2da", since the leading 4 is 0x34 and the hyphen
// is 0x2d.
std::string EscapedPathLabel(const std::string& text) {
  if (text.empty()) return "_";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string label;
  for (size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that a byte above 0x7f gives a shift result of 0 to 15 as an index into kHex.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (letter || (digit && i > 0)) {
      label += char(c);
    } else {
      label += '_';
      label += kHex[c >> 4];
      label += kHex[c & 0xf];
    }
  }
  return label;
}

std::string LogindSessionPath(const std::string& id) {
  return "/org/freedesktop/login1/session/" + EscapedPathLabel(id);
}

// The Qt object the bus delivers the signals to.
class SessionLockWatch::Receiver : public QObject {
  Q_OBJECT

 public:
  Receiver(platform::Messenger target, uint32_t what) : target_(std::move(target)), what_(what) {}
  ~Receiver() override {
    if (logind_) QDBusConnection::disconnectFromBus(kSystemConnectionName);
  }

  void Watch() {
    QDBusConnection session = QDBusConnection::sessionBus();
    for (const ScreenSaver& saver : kScreenSavers) {
      const QString name = QString::fromLatin1(saver.name);
      // The one name serves as both the sending service and the interface.
      session.connect(name, QString::fromLatin1(saver.path), name, "ActiveChanged", this,
                      SLOT(ActiveChanged(bool)));
    }
    const char* id = std::getenv("XDG_SESSION_ID");
    if (id == nullptr || id[0] == '\0') return;
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    QDBusConnection system =
        address != nullptr && address[0] != '\0'
            ? QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kSystemConnectionName)
            : QDBusConnection::connectToBus(QDBusConnection::SystemBus, kSystemConnectionName);
    // Set before the connection is tested, so the destructor also removes the name of a connection
    // that failed to open.
    logind_ = true;
    // No system bus is no error: the screen saver's signal still locks the editor.
    if (!system.isConnected()) return;
    watching_logind_ = system.connect(
        "org.freedesktop.login1", QString::fromStdString(LogindSessionPath(id)),
        "org.freedesktop.login1.Session", "Lock", this, SLOT(Lock()));
  }

  bool WatchingLogind() const { return watching_logind_; }

 public slots:
  void ActiveChanged(bool active) {
    if (active) Lock();
  }
  void Lock() { target_.SendMessage(what_); }

 private:
  platform::Messenger target_;
  uint32_t what_;
  bool logind_ = false;  // the system connection was made (and is closed at the end)
  bool watching_logind_ = false;
};

SessionLockWatch::SessionLockWatch(platform::Messenger target, uint32_t what)
    : receiver_(std::make_unique<Receiver>(std::move(target), what)) {
  receiver_->Watch();
}

// Defined here because Receiver is an incomplete type in the header, and unique_ptr needs the
// whole type to delete it.
SessionLockWatch::~SessionLockWatch() = default;

bool SessionLockWatch::WatchesLogind() const { return receiver_->WatchingLogind(); }

}  // namespace platform

#include "session_lock_watch.moc"

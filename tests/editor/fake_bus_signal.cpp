// A stand-in for a session service that emits one signal: the screen saver's ActiveChanged,
// logind's Lock. It claims NAME on the session bus (or the bus that FAKE_BUS_ADDRESS names;
// "-": it claims nothing), emits MEMBER of INTERFACE at PATH with an optional boolean
// argument, and exits 0 once the signal is on its way (2 when the bus or the name fails).
//
//   fake_bus_signal NAME PATH INTERFACE MEMBER [true|false]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 5) {
    std::fprintf(stderr, "usage: fake_bus_signal NAME PATH INTERFACE MEMBER [true|false]\n");
    return 2;
  }
  const char* address = std::getenv("FAKE_BUS_ADDRESS");
  QDBusConnection bus = address != nullptr && address[0] != '\0'
                            ? QDBusConnection::connectToBus(QString::fromLocal8Bit(address), "fake")
                            : QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "fake_bus_signal: no bus: %s\n", qPrintable(bus.lastError().message()));
    return 2;
  }
  if (std::strcmp(argv[1], "-") != 0 && !bus.registerService(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "fake_bus_signal: cannot own %s\n", argv[1]);
    return 2;
  }
  QDBusMessage signal = QDBusMessage::createSignal(argv[2], argv[3], argv[4]);
  if (argc > 5) signal << (std::strcmp(argv[5], "true") == 0);
  if (!bus.send(signal)) return 2;
  // A call answered by the daemon: the signal, sent before it, has reached the daemon.
  bus.interface()->isServiceRegistered("org.freedesktop.DBus");
  return 0;
}

// A program ends when its bus goes away: one on a bus of its own, stopped under it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "peer_codes.h"
#include "peer_process.h"

namespace bus_test {
namespace {

// A dbus-daemon of the test's own, with the project's session configuration.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start(DBUS_DAEMON_EXE, {QStringLiteral("--config-file=" BUS_CONFIG_FILE),
                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted()) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() { Stop(); }

  const QString& Address() const { return address_; }
  void Stop() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(10000)) {
      daemon_.kill();
      daemon_.waitForFinished();
    }
  }

 private:
  QProcess daemon_;
  QString address_;
};

TEST(ConnectionLostTest, AProgramQuitsWhenItsBusGoesAway) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  PeerProcess peer(kPeerA, environment);
  ASSERT_FALSE(peer.WaitUntilReady().empty());

  bus.Stop();
  EXPECT_TRUE(peer.WaitForLine("quit "));
  EXPECT_EQ(peer.WaitForExit(), 1);
}

}  // namespace
}  // namespace bus_test

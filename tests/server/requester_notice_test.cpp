// The notice shown when a learning job finishes for an application that has quit.
#include "server/requester_notice.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <thread>

#include "server/diagnostic_output.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.Halvane_Clavito";

// A stand-in for the desktop's notification service that records what it was asked to show.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QString summary;
  QString body;
  int calls = 0;

 public slots:
  Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& title,
                           const QString& text, const QStringList&, const QVariantMap&, int) {
    summary = title;
    body = text;
    ++calls;
    return 1;
  }
};

// Runs ShowLearningFinished in a worker thread, as the learning job does, while this thread
// serves the bus; gives its result.
bool ShowFromWorker() {
  std::atomic<bool> done{false};
  bool shown = false;
  std::thread worker([&] {
    shown = server::ShowLearningFinished(kSignature);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  return shown;
}

TEST(RequesterNotice, TextNamesTheApplication) {
  EXPECT_EQ(server::LearningFinishedText(kSignature),
            "Cogitron information\napplication/x-vnd.Halvane_Clavito\nLearning phase finished");
}

TEST(RequesterNotice, WithoutANotificationServiceItGoesToStandardError) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ShowFromWorker());
  // The server's writer thread writes it.
  server::FlushOutput(std::chrono::seconds(30));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            server::LearningFinishedText(kSignature) + "\n");
}

TEST(RequesterNotice, ADesktopNotificationShowsTheText) {
  QDBusConnection service =
      QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications");
  ASSERT_TRUE(service.isConnected());
  FakeNotifications fake;
  ASSERT_TRUE(service.registerObject("/org/freedesktop/Notifications", &fake,
                                     QDBusConnection::ExportScriptableSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));

  testing::internal::CaptureStderr();
  EXPECT_TRUE(ShowFromWorker());
  server::FlushOutput(std::chrono::seconds(30));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fake.calls, 1);
  EXPECT_EQ((fake.summary + "\n" + fake.body).toStdString(),
            server::LearningFinishedText(kSignature));

  service.unregisterService("org.freedesktop.Notifications");
  service.unregisterObject("/org/freedesktop/Notifications");
  QDBusConnection::disconnectFromBus("fake-notifications");
}

}  // namespace

#include "requester_notice_test.moc"

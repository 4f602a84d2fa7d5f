// Quitting that windows can refuse, for a quit request and for a lost bus.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>

#include "gui_test_support.h"
#include "platform/gui/window.h"
#include "platform/gui/window_application.h"

namespace platform::gui {
namespace {

constexpr const char* kSignature = "application/x-vnd.Halvane_GuiTestQuit";
constexpr uint32_t kCheck = FourCC("tCHK");

class RefusingWindow : public Window {
 public:
  RefusingWindow() : Window(Rect{10, 10, 200, 100}, "document", B_DOCUMENT_WINDOW) {}
  bool QuitRequested() override {
    ++asked;
    return agree;
  }
  int asked = 0;
  bool agree = false;
};

bool IsOpen(Window* window) {
  const auto open = Window::OpenWindows();
  return std::find(open.begin(), open.end(), window) != open.end();
}

// Asks to quit (`first` is posted once ready) while its window refuses, checks that it still
// runs, then lets the window agree and quits for good.
class QuitApp : public WindowApplication {
 public:
  explicit QuitApp(uint32_t first) : WindowApplication(kSignature), first_(first) {}
  void ReadyToRun() override {
    window = new RefusingWindow;
    window->Show();
    PostMessage(first_);
    PostMessage(kCheck);
  }
  void BusLost() override {
    ++bus_lost;
    WindowApplication::BusLost();
  }
  void MessageReceived(Message& message) override {
    if (message.what != kCheck) return;
    open_after_refusal = IsOpen(window) && !window->IsHidden();
    asked_after_refusal = window->asked;
    window->agree = true;
    PostMessage(B_QUIT_REQUESTED);
  }

  RefusingWindow* window = nullptr;
  int bus_lost = 0;
  bool open_after_refusal = false;
  int asked_after_refusal = 0;

 private:
  uint32_t first_;
};

struct QuitCase {
  const char* name;
  uint32_t first;
  int busLost;
};

class QuitRefusedTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitRefusedTest, ARefusingWindowKeepsTheProgramAndItselfUntilItAgrees) {
  gui_test::WindowsCleanup cleanup;
  QuitApp app(GetParam().first);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(app.open_after_refusal);
  EXPECT_EQ(app.asked_after_refusal, 1);
  EXPECT_EQ(app.bus_lost, GetParam().busLost);
  EXPECT_TRUE(Window::OpenWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, QuitRefusedTest,
                         ::testing::Values(QuitCase{"QuitRequested", B_QUIT_REQUESTED, 0},
                                           QuitCase{"BusLost", B_BUS_LOST, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A program on a bus of its own, stopped under it: the application hears of it as B_BUS_LOST,
// its refusing window keeps it running, and Run gives 1 once it ends.
class LostBusApp : public WindowApplication {
 public:
  explicit LostBusApp(QProcess* daemon) : WindowApplication(kSignature), daemon_(daemon) {}
  void ReadyToRun() override {
    window = new RefusingWindow;
    daemon_->terminate();
  }
  void BusLost() override {
    ++bus_lost;
    WindowApplication::BusLost();  // the window refuses
    PostMessage(kCheck);
  }
  void MessageReceived(Message& message) override {
    if (message.what != kCheck) return;
    open_after_loss = IsOpen(window);
    Quit();
  }
  RefusingWindow* window = nullptr;
  int bus_lost = 0;
  bool open_after_loss = false;

 private:
  QProcess* daemon_;
};

TEST(BusLostTest, ALostBusReachesTheApplicationAndARefusingWindowKeepsItRunning) {
  gui_test::WindowsCleanup cleanup;
  QProcess daemon;
  daemon.start(DBUS_DAEMON_EXE, {QStringLiteral("--config-file=" BUS_CONFIG_FILE),
                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  ASSERT_TRUE(daemon.waitForStarted());
  while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
  }
  const QByteArray address = daemon.readLine().trimmed();
  ASSERT_FALSE(address.isEmpty());
  // This test runs in a process of its own: no bus connection was made before this.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);

  LostBusApp app(&daemon);
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.bus_lost, 1);
  EXPECT_TRUE(app.open_after_loss);
  EXPECT_EQ(app.window->asked, 1);
  daemon.waitForFinished();
}

}  // namespace
}  // namespace platform::gui

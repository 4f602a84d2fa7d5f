// A program with windows whose session bus cannot be reached tells the person in an alert
// before it ends with 1; a program without windows (the server) only says it on standard
// error. The test's main points DBUS_SESSION_BUS_ADDRESS at a socket that does not exist.
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "platform/gui/alert.h"
#include "platform/gui/window_application.h"

namespace platform::gui {
namespace {

constexpr const char* kNowhere = "unix:path=/nonexistent/cogitron-test-bus";
constexpr const char* kSignature = "application/x-vnd.Halvane_GuiTestNoBus";

// Records the alerts that would be shown, instead of showing them.
class AlertsAnswered {
 public:
  AlertsAnswered() {
    previous_ = Alert::SetResponder([this](const AlertContent& content) {
      asked.push_back(content);
      return 0;
    });
  }
  ~AlertsAnswered() { Alert::SetResponder(std::move(previous_)); }
  std::vector<AlertContent> asked;

 private:
  Alert::Responder previous_;
};

template <class Base>
class ProbeApp : public Base {
 public:
  ProbeApp() : Base(kSignature) {}
  void ReadyToRun() override { ready = true; }
  bool ready = false;
};

TEST(BusUnreachable, AWindowProgramShowsWhyInAnAlertAndEndsWithOne) {
  AlertsAnswered alerts;
  ProbeApp<WindowApplication> app;
  EXPECT_EQ(app.Run(), 1);
  EXPECT_FALSE(app.ready);
  ASSERT_EQ(alerts.asked.size(), 1u);
  const AlertContent& alert = alerts.asked.front();
  EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(alert.type, B_STOP_ALERT);
  EXPECT_EQ(alert.text.rfind(kBusUnreachableText, 0), 0u) << alert.text;
  // The bus's own reason names the socket that is missing.
  EXPECT_NE(alert.text.find("/nonexistent/cogitron-test-bus"), std::string::npos) << alert.text;
}

TEST(BusUnreachable, AProgramWithoutWindowsShowsNoAlert) {
  AlertsAnswered alerts;
  ProbeApp<Application> app;
  EXPECT_EQ(app.Run(), 1);
  EXPECT_FALSE(app.ready);
  EXPECT_TRUE(alerts.asked.empty());
}

}  // namespace
}  // namespace platform::gui

int main(int argc, char** argv) {
  // Before anything reaches for the bus: the connection, once made, is kept.
  qputenv("DBUS_SESSION_BUS_ADDRESS", platform::gui::kNowhere);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// Errors a person must see reach the screen as alerts of the real programs, not only their
// standard error: a session bus that cannot be reached, and a server that cannot start
// because its store cannot be made.
#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "harness/e2e_fixture.h"

namespace e2e {
namespace {

constexpr const char* kBusUnreachable = "The session bus (D-Bus) cannot be reached:";
constexpr const char* kTrainerCantLaunch =
    "WARN ! I can't launch Cogitron.\nVerify that Cogitron is on your disk.\nClavito can't work "
    "if Cogitron is not launched.\n\n(Note : For the first utilisation, double click\non Cogitron)";
constexpr const char* kEditorLaunchKO =
    "WARN ! I can't launch Cogitron.\n(Note : For the first utilisation, double click\non Cogitron)";

struct WindowProgram {
  const char* name;  // also the title of an alert without a title of its own
  const char* executable;
};

void PrintTo(const WindowProgram& program, std::ostream* out) { *out << program.name; }

class ErrorsOnScreen : public E2eTest, public ::testing::WithParamInterface<WindowProgram> {};

TEST_P(ErrorsOnScreen, ASessionBusThatCannotBeReachedIsShownBeforeTheProgramEnds) {
  Program* program = session_->Launch(GetParam().executable, {},
                                      {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + session_->Path("no-bus-here")}});
  ASSERT_NE(program, nullptr);
  const std::optional<Alert> alert = session_->Alerts().Next();
  ASSERT_TRUE(alert.has_value()) << "no alert was shown";
  EXPECT_EQ(alert->title, GetParam().name);
  EXPECT_EQ(alert->text.rfind(kBusUnreachable, 0), 0u) << alert->text;
  EXPECT_NE(alert->text.find("no-bus-here"), std::string::npos) << "the bus's reason is missing: " << alert->text;
  ASSERT_TRUE(session_->Display().WaitUntilViewable(alert->window));
  Shot("bus-unreachable", alert->window);
  ASSERT_EQ(Answer(session_->Display(), *alert, "OK"), platform::B_OK);
  EXPECT_EQ(program->WaitForExit(), std::optional<int>(1));
}

INSTANTIATE_TEST_SUITE_P(Programs, ErrorsOnScreen,
                         ::testing::Values(WindowProgram{"clavito", CLAVITO_EXE}, WindowProgram{"scribio", SCRIBIO_EXE}),
                         [](const ::testing::TestParamInfo<WindowProgram>& info) { return std::string(info.param.name); });

// A file where the server's store directory belongs: the server started by name cannot make
// its store and ends before it serves.
class StoreCannotBeMade : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    if (HasFatalFailure()) return;
    QFile blocker(session_->Path("data/cogitron"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a directory\n");
  }
};

TEST_F(StoreCannotBeMade, TheTrainerSaysItCannotLaunchTheServer) {
  ASSERT_NE(session_->Launch(CLAVITO_EXE), nullptr);
  const std::optional<Alert> question = session_->Alerts().Next();
  ASSERT_TRUE(question.has_value());
  ASSERT_EQ(Answer(session_->Display(), *question, "Record typing styles"), platform::B_OK) << question->Describe();
  const std::optional<Alert> failed = session_->Alerts().Next();
  ASSERT_TRUE(failed.has_value()) << "the trainer did not say that the server could not start";
  EXPECT_EQ(failed->title, "Add menu alert");
  EXPECT_EQ(failed->text, kTrainerCantLaunch);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(failed->window));
  Shot("cant-launch", failed->window);
  // The trainer goes on: its window stays after the alert.
  ASSERT_EQ(Answer(session_->Display(), *failed, "Ok"), platform::B_OK);
  EXPECT_TRUE(session_->Display().WaitForWindow("Clavito 1.0b1").has_value());
}

TEST_F(StoreCannotBeMade, TheEditorSaysItCannotLaunchTheServer) {
  ASSERT_NE(session_->Launch(SCRIBIO_EXE), nullptr);
  // The presence check finds no network either; the two alerts come in either order.
  std::optional<Alert> launchFailed;
  for (int i = 0; i < 2 && !launchFailed; ++i) {
    std::optional<Alert> alert = session_->Alerts().Next();
    ASSERT_TRUE(alert.has_value()) << "the editor did not say that the server could not start";
    if (alert->text == kEditorLaunchKO) launchFailed = alert;
  }
  ASSERT_TRUE(launchFailed.has_value());
  EXPECT_EQ(launchFailed->title, "Add menu alert");
  ASSERT_NE(launchFailed->Button("Ok"), nullptr) << launchFailed->Describe();
  ASSERT_TRUE(session_->Display().WaitUntilViewable(launchFailed->window));
  Shot("launch-ko");
}

}  // namespace
}  // namespace e2e

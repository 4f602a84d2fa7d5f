// A window never blocks on the bus: while the program it asked is stopped, the window goes on
// handling its messages; the answer arrives as a message once that program goes on, and a
// timeout arrives as a message when it does not.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <vector>

#include "gui_test_support.h"
#include "peer_fixture.h"
#include "platform/gui/window.h"
#include "platform/bus/messenger.h"

namespace {

using platform::B_OK;
using platform::B_TIMED_OUT;
using platform::Message;
using platform::Messenger;

constexpr uint32_t kOutcome = platform::FourCC("Wout");
constexpr uint32_t kPing = platform::FourCC("Wpng");

// A window that records its pings and the outcomes of its sends.
class WaitingWindow : public platform::gui::Window {
 public:
  WaitingWindow() : Window(platform::Rect{50, 50, 250, 150}, "waiting", platform::gui::B_TITLED_WINDOW) {}
  void MessageReceived(Message& message) override {
    if (message.what == kPing) ++pings;
    if (message.what == kOutcome) outcomes.push_back(message);
  }
  int pings = 0;
  std::vector<Message> outcomes;
};

int32_t StatusOf(const Message& outcome) {
  int32_t status = 1;
  outcome.FindInt32(platform::kOutcomeStatusField, &status);
  return status;
}

class WindowWaitTest : public bus_test::PeerATest {
 protected:
  void SetUp() override {
    PeerATest::SetUp();
    if (HasFatalFailure()) return;
    pid_ = pid_t(bus_test::ProcessIdOf(peer_name_));
    ASSERT_GT(pid_, 0);
    window_ = new WaitingWindow;
    window_->Show();
  }
  void TearDown() override {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }

  // Sends an echo request to the stopped peer; the window stays responsive meanwhile.
  void SendToTheStoppedPeer(platform::bigtime_t timeout) {
    ASSERT_EQ(::kill(pid_, SIGSTOP), 0);
    Message request(bus_test::kEcho);
    request.AddString("text", "riverbend");
    ASSERT_EQ(Messenger(bus_test::kPeerA).SendMessageAsync(request, Messenger(window_), kOutcome, timeout),
              B_OK);
    for (int ping = 1; ping <= 3; ++ping) {
      window_->PostMessage(kPing);
      ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return window_->pings == ping; }))
          << "the window stopped handling its messages";
    }
    EXPECT_TRUE(window_->outcomes.empty());
  }

  gui_test::WindowsCleanup cleanup_;
  pid_t pid_ = 0;
  WaitingWindow* window_ = nullptr;
};

TEST_F(WindowWaitTest, TheAnswerArrivesAsAMessageOnceTheStoppedProgramGoesOn) {
  SendToTheStoppedPeer(8'000'000);
  ASSERT_EQ(::kill(pid_, SIGCONT), 0);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return !window_->outcomes.empty(); }));
  EXPECT_EQ(StatusOf(window_->outcomes.front()), B_OK);
  std::string text;
  EXPECT_EQ(window_->outcomes.front().FindString("text", &text), B_OK);
  EXPECT_EQ(text, "riverbend");
}

TEST_F(WindowWaitTest, ATimeoutArrivesAsAMessageWhenTheProgramStaysStopped) {
  SendToTheStoppedPeer(500'000);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return !window_->outcomes.empty(); }));
  EXPECT_EQ(StatusOf(window_->outcomes.front()), B_TIMED_OUT);
  window_->PostMessage(kPing);
  EXPECT_TRUE(gui_test::ProcessEventsUntil([&] { return window_->pings == 4; }));
}

}  // namespace

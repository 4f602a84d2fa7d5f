// A modal alert runs a nested event loop: other loopers go on receiving their messages, the
// looper whose handler shows the alert receives none until that handler returns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/alert.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

constexpr uint32_t kShowAlert = FourCC("tALR");
constexpr uint32_t kNumbered = FourCC("tNUM");

Message Numbered(int32_t seq) {
  Message message(kNumbered);
  message.AddInt32("seq", seq);
  return message;
}

// Counts how deep its handler is entered; shows a real modal alert on kShowAlert.
class AlertingWindow : public Window {
 public:
  AlertingWindow() : Window(Rect{10, 10, 200, 100}, "alerting", B_TITLED_WINDOW) {}
  void MessageReceived(Message& message) override {
    ++depth;
    max_depth = std::max(max_depth, depth);
    if (message.what == kShowAlert) {
      in_alert = true;
      // They arrive while the alert is up.
      for (int32_t seq : {0, 1, 2}) other->PostMessage(Numbered(seq));
      answer = Alert("Add menu alert", "wait", "OK", "Other").Go();
      in_alert = false;
    } else {
      int32_t seq = -1;
      message.FindInt32("seq", &seq);
      handled.push_back(seq);
    }
    --depth;
  }
  Window* other = nullptr;
  int depth = 0, max_depth = 0;
  bool in_alert = false;
  int32_t answer = -1;
  std::vector<int32_t> handled;
};

// Records its messages and whether the other window was in its alert; after the last one it
// presses the alert's second button.
class OtherWindow : public Window {
 public:
  explicit OtherWindow(AlertingWindow* alerting)
      : Window(Rect{300, 10, 500, 100}, "other", B_TITLED_WINDOW), alerting_(alerting) {}
  void MessageReceived(Message& message) override {
    int32_t seq = -1;
    message.FindInt32("seq", &seq);
    received.push_back(seq);
    during_alert = during_alert && alerting_->in_alert;
    if (seq == 2) {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box != nullptr && box->buttons().size() == 2) box->buttons().at(1)->click();
    }
  }
  std::vector<int32_t> received;
  bool during_alert = true;

 private:
  AlertingWindow* alerting_;
};

TEST(NestedLoopTest, AHandlerIsNeverReenteredWhileItsModalAlertRunsAndOthersGoOn) {
  gui_test::WindowsCleanup cleanup;
  auto* alerting = new AlertingWindow;
  auto* other = new OtherWindow(alerting);
  alerting->other = other;
  ASSERT_EQ(alerting->PostMessage(kShowAlert), B_OK);
  // Posted before the alert comes up: these wait behind it, in order.
  for (int32_t seq : {10, 11}) alerting->PostMessage(Numbered(seq));

  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return alerting->handled.size() == 2; }));
  EXPECT_EQ(other->received, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(other->during_alert);
  EXPECT_EQ(alerting->answer, 1);
  EXPECT_EQ(alerting->max_depth, 1);
  EXPECT_EQ(alerting->handled, (std::vector<int32_t>{10, 11}));
}

}  // namespace
}  // namespace platform::gui

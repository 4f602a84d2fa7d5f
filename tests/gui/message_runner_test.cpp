// Messages sent later reach their looper through its queue: once after a delay, or again and
// again until the runner is gone.
#include "platform/bus/message_runner.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <memory>

#include "gui_test_support.h"
#include "platform/bus/looper.h"

namespace {

// Counts timed messages in a Looper while the test turns the event loop itself through
// ProcessEventsUntil. Each test first waits for the expected messages, then lets a QTimer mark the
// end of a further wait in which a surplus message would show up in the count.
constexpr uint32_t kLater = platform::FourCC("Tlat");

class Counter : public platform::Looper {
 public:
  void MessageReceived(platform::Message& message) override {
    if (message.what == kLater) ++count;
  }
  int count = 0;
};

TEST(MessageRunnerTest, PostAfterSendsOneMessageOnceItsDelayHasPassed) {
  Counter counter;
  ASSERT_EQ(platform::PostAfter(platform::Messenger(&counter), platform::Message(kLater), 20'000),
            platform::B_OK);
  // PostAfter only schedules: the handler must not run inside the call.
  EXPECT_EQ(counter.count, 0);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return counter.count == 1; }));
  // Once only.
  bool later = false;
  QTimer::singleShot(80, [&later] { later = true; });
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return later; }));
  EXPECT_EQ(counter.count, 1);
}

TEST(MessageRunnerTest, ARunnerSendsAgainAndAgainUntilItIsDestroyed) {
  Counter counter;
  auto runner = std::make_unique<platform::MessageRunner>(platform::Messenger(&counter),
                                                          platform::Message(kLater), 5'000);
  // At least three, as more than one message may be handled before the condition is looked at
  // again.
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return counter.count >= 3; }));
  runner.reset();
  // Read after the runner is gone, so that a message still delivered later makes the counts
  // differ.
  const int stopped = counter.count;
  bool later = false;
  QTimer::singleShot(50, [&later] { later = true; });
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return later; }));
  EXPECT_EQ(counter.count, stopped);
}

}  // namespace

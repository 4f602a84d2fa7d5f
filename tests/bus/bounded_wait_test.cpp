// Bounded and asynchronous sends: a waited send ends at its timeout with nothing left behind,
// and an asynchronous send posts exactly one outcome message, however the receiver ends it.
#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "peer_codes.h"
#include "peer_fixture.h"
#include "peer_process.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"
#include "platform/core/thread.h"

namespace bus_test {
namespace {

using platform::B_ERROR;
using platform::B_NAME_NOT_FOUND;
using platform::B_NO_REPLY;
using platform::B_NOT_ALLOWED;
using platform::B_OK;
using platform::B_TIMED_OUT;
using platform::bigtime_t;
using platform::Message;
using platform::Messenger;
using platform::status_t;
using platform::StatusName;
using Clock = std::chrono::steady_clock;

// In microseconds, so 0.3 seconds; the chrono constant below is the same span for comparing with
// clock readings.
constexpr bigtime_t kShortTimeout = 300'000;
constexpr auto kShortTimeoutTime = std::chrono::microseconds(kShortTimeout);
// Far beyond every timeout of these tests: a wait that reaches it was not bounded.
constexpr auto kPatience = 30s;
constexpr uint32_t kOutcome = platform::FourCC("Tout");

// A looper of the test: records outcome messages, answers kEcho, drops kDrop and keeps kHold
// unanswered.
class Desk : public platform::Looper {
 public:
  // A request that gets no reply ends in one of two ways here: kDrop falls to the default case and
  // is let go unanswered, while kHold is moved into `held` and stays open as long as the desk
  // keeps it.
  void MessageReceived(Message& message) override {
    switch (message.what) {
      case kOutcome:
        outcomes.push_back(message);
        return;
      case kEcho: {
        // The reply starts as a copy of the request, so "text" and "seq" travel back and
        // ExpectOutcome can look for them.
        Message reply(message);
        reply.what = kReply;
        message.SendReply(reply);
        return;
      }
      case kHold:
        held.push_back(std::move(message));
        return;
      default:
        return;
    }
  }

  std::vector<Message> outcomes;
  std::vector<Message> held;
};

// Runs the main thread's event loop until `done` holds or kPatience has passed.
template <typename Done>
bool ProcessEventsUntil(Done done) {
  const auto deadline = Clock::now() + kPatience;
  // `done` is tested before the deadline, so a condition that already holds succeeds without
  // handling any event.
  while (!done()) {
    if (Clock::now() > deadline) return false;
    // Handles pending events for at most about 10 ms a round, so that a steady flow of events
    // cannot keep the loop from looking at `done` and the deadline.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs the event loop until a timer started now has run for `time`: whatever an earlier
// timer of that length was to post has been posted.
void ProcessEventsFor(std::chrono::milliseconds time) {
  bool passed = false;
  QTimer::singleShot(time, [&passed] { passed = true; });
  ProcessEventsUntil([&] { return passed; });
}

// The fixed text lets ExpectOutcome recognize an echoed request, and `seq` tells the reply to one
// request from the reply to another.
Message Request(uint32_t what, int32_t seq) {
  Message request(what);
  request.AddString("text", "pinecrest");
  request.AddInt32("seq", seq);
  return request;
}

// What an outcome must hold: "status", and on B_OK the reply's fields and "reply_what".
void ExpectOutcome(const Message& outcome, status_t expected) {
  EXPECT_EQ(outcome.what, kOutcome);
  int32_t status = 1;
  // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
  ASSERT_EQ(outcome.FindInt32(platform::kOutcomeStatusField, &status), B_OK);
  EXPECT_EQ(status, expected) << StatusName(status);
  if (expected != B_OK) {
    EXPECT_EQ(outcome.CountFields(), 1) << "an error outcome holds only its status";
    return;
  }
  int32_t replyWhat = 0;
  std::string text;
  EXPECT_EQ(outcome.FindInt32(platform::kOutcomeReplyWhatField, &replyWhat), B_OK);
  EXPECT_EQ(uint32_t(replyWhat), kReply);
  EXPECT_EQ(outcome.FindString("text", &text), B_OK);
  EXPECT_EQ(text, "pinecrest");
}

using BoundedWaitTest = PeerATest;

// Covers two ways of staying silent: a peer that takes the call and keeps it, and one that is
// stopped and cannot even read it. After each timeout a second request must work normally.
TEST_F(BoundedWaitTest, AWaitedSendToAReceiverThatNeverAnswersEndsAtItsTimeout) {
  const unsigned pid = ProcessIdOf(peer_name_);
  ASSERT_NE(pid, 0u);
  const struct {
    const char* label;
    uint32_t command;
    bool stop;
  } cases[] = {{"the receiver keeps the call", kHold, false},
               {"the receiver is stopped", kEcho, true}};
  int32_t seq = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.stop) {
      // The stopped process stays alive and keeps its bus name, so the send finds a receiver and
      // has to run into its timeout.
      ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    }
    // Filled beforehand, so that the checks for a zero `what` and no fields prove that the
    // timed-out send emptied the reply.
    Message reply(kReply);
    reply.AddString("stale", "from before");
    const auto started = Clock::now();
    EXPECT_EQ(Messenger(kPeerA).SendMessage(Request(c.command, ++seq), &reply, kShortTimeout),
              B_TIMED_OUT);
    const auto waited = Clock::now() - started;
    if (c.stop) {
      // Must come before the next request, which waits for this same peer. Once it runs again the
      // peer can also answer the old kEcho, which is the late reply that must not be taken for the
      // new one.
      ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
    }
    // A tenth is left for coarse timers: 300,000 * 9 / 10 gives a lower bound of 270 ms.
    EXPECT_GE(waited, kShortTimeoutTime * 9 / 10) << "the send gave up before its time";
    EXPECT_LT(waited, kPatience) << "the send was not bounded";
    EXPECT_EQ(reply.what, 0u);
    EXPECT_EQ(reply.CountFields(), 0);

    // Nothing is left half-done: the next send gets its own reply, never the late one.
    const int32_t next = ++seq;
    // The second case, for example, times out with seq 3 and then sends seq 4; an answer of 3
    // would mean that the late reply had reached the wrong send.
    ASSERT_EQ(Messenger(kPeerA).SendMessage(Request(kEcho, next), &reply), B_OK);
    int32_t answered = -1;
    EXPECT_EQ(reply.FindInt32("seq", &answered), B_OK);
    EXPECT_EQ(answered, next);
  }
}

// Each case ends the request differently, and each must lead to one kOutcome message at the desk.
// Even an unowned name is accepted by the send with B_OK, and its error arrives as an outcome.
TEST_F(BoundedWaitTest, AnAsynchronousSendToAnotherProgramPostsOneOutcome) {
  const struct {
    const char* label;
    uint32_t command;
    const char* target;
    status_t expected;
  } cases[] = {
      {"answered", kEcho, kPeerA, B_OK},
      {"dropped unanswered", kDrop, kPeerA, B_NO_REPLY},
      {"kept unanswered", kHold, kPeerA, B_TIMED_OUT},
      {"nobody owns the name", kEcho, kNobody, B_NAME_NOT_FOUND},
      {"the receiver ends without replying", kExit, kPeerA, B_NO_REPLY},  // last: ends the peer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new desk for each case, so the count of outcomes starts at zero.
    Desk desk;
    ASSERT_EQ(Messenger(c.target).SendMessageAsync(Request(c.command, 1), Messenger(&desk),
                                                   kOutcome, kShortTimeout),
              B_OK);
    // No events have been handled since the send, so an outcome found here would have been
    // delivered from inside the call.
    EXPECT_TRUE(desk.outcomes.empty()) << "the send returned before its outcome";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !desk.outcomes.empty(); }));
    ExpectOutcome(desk.outcomes.front(), c.expected);
    // Runs for 600 ms, twice the timeout. The send's own timer would have expired by then, so a
    // timeout reported on top of the first outcome would show in the count.
    ProcessEventsFor(std::chrono::duration_cast<std::chrono::milliseconds>(kShortTimeoutTime * 2));
    EXPECT_EQ(desk.outcomes.size(), 1u) << "one outcome, never a second";
  }
}

// The same promises for a looper in this process, in three parts: asynchronous sends, a waited
// send from another thread, and sends that must be refused on the spot.
TEST(LocalBoundedWaitTest, SendsToALooperOfThisProgramAreBoundedToo) {
  Desk desk;
  // Serves as the target of the requests and also as the place for their outcomes, so one desk
  // plays both sides.
  const Messenger toDesk(&desk);
  {
    SCOPED_TRACE("asynchronous, the looper answering to itself");
    const struct {
      const char* label;
      uint32_t command;
      status_t expected;
    } cases[] = {{"answered", kEcho, B_OK},
                 {"dropped unanswered", kDrop, B_NO_REPLY},
                 {"kept unanswered", kHold, B_TIMED_OUT}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      // The desk is shared by all the cases, so the outcome of the previous one has to go before
      // counting again.
      desk.outcomes.clear();
      ASSERT_EQ(toDesk.SendMessageAsync(Request(c.command, 1), toDesk, kOutcome, kShortTimeout),
                B_OK);
      EXPECT_TRUE(desk.outcomes.empty()) << "the send returned before its outcome";
      ASSERT_TRUE(ProcessEventsUntil([&] { return !desk.outcomes.empty(); }));
      ExpectOutcome(desk.outcomes.front(), c.expected);
      ProcessEventsFor(std::chrono::duration_cast<std::chrono::milliseconds>(kShortTimeoutTime * 2));
      EXPECT_EQ(desk.outcomes.size(), 1u) << "one outcome, never a second";
    }
  }
  {
    SCOPED_TRACE("waited, from another thread");
    // Written by the sending thread and read by this one. `done` is stored last, so once it reads
    // true the other two hold their final values.
    std::atomic<bool> done{false};
    std::atomic<status_t> status{B_OK};
    std::atomic<int32_t> fields{-1};
    ASSERT_EQ(platform::SpawnDetachedThread("waiting sender", [&] {
                Message reply(kReply);
                reply.AddString("stale", "from before");
                status = toDesk.SendMessage(Request(kHold, 2), &reply, kShortTimeout);
                fields = reply.CountFields();
                done = true;
                return 0;
              }),
              B_OK);
    // The desk handles messages in this thread, so the event loop has to run while the other
    // thread waits; kHold is then taken and kept, and only the timeout can end the send.
    ASSERT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    EXPECT_EQ(status.load(), B_TIMED_OUT) << StatusName(status.load());
    EXPECT_EQ(fields.load(), 0);
  }
  {
    SCOPED_TRACE("refused at once, nothing posted");
    desk.outcomes.clear();
    status_t fromPlainThread = B_OK;
    // Joined at once, so the result needs no atomic.
    std::thread([&] {
      fromPlainThread = toDesk.SendMessageAsync(Request(kEcho, 3), toDesk, kOutcome);
    }).join();
    EXPECT_EQ(fromPlainThread, B_NOT_ALLOWED) << "a thread without an event loop";
    auto gone = std::make_unique<Desk>();
    const Messenger toGone(gone.get());
    // Both messengers outlive their looper. A gone target gives B_ERROR, while a gone receiver for
    // the outcome gives B_BAD_VALUE, even though the target is alive.
    gone.reset();
    EXPECT_EQ(toGone.SendMessageAsync(Request(kEcho, 4), toDesk, kOutcome), B_ERROR);
    EXPECT_EQ(toDesk.SendMessageAsync(Request(kEcho, 5), toGone, kOutcome),
              platform::B_BAD_VALUE);
    // Gives an outcome posted by mistake 50 ms to arrive before the desk is checked.
    ProcessEventsFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(desk.outcomes.empty());
  }
}

}  // namespace
}  // namespace bus_test

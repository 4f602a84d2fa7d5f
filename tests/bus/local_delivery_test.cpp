// Messages inside one program: to a looper of its own, and to its own signature. They are
// posted to the handler's queue and never travel through the bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "platform/bus/application.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "platform/core/thread.h"

namespace platform {
namespace {

// Shared by all the application tests below, so a test that runs its application depends on the
// name having been given back by the one before.
constexpr const char* kSelf = "application/x-vnd.Halvane_BusTestSelf";
constexpr uint32_t kNumbered = FourCC("Lnum");
constexpr uint32_t kAsk = FourCC("Lask");
constexpr uint32_t kAnswer = FourCC("Lans");
constexpr uint32_t kFinish = FourCC("Lfin");

std::string OwnUniqueName() { return QDBusConnection::sessionBus().baseService().toStdString(); }

bool InMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Runs the main thread's event loop until `done` holds.
template <typename Done>
void ProcessEventsUntil(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Notes the number and thread of each message and answers only senders that wait. A message
// without "seq" is recorded as -1. The vector has no lock, since handling and checking both belong
// to the main thread.
class RecordingLooper : public Looper {
 public:
  void MessageReceived(Message& message) override {
    int32_t seq = -1;
    message.FindInt32("seq", &seq);
    seqs.push_back(seq);
    all_in_main_thread = all_in_main_thread && InMainThread();
    if (message.IsSourceWaiting()) {
      Message answer(kAnswer);
      answer.AddInt32("seq", seq);
      message.SendReply(answer);
    }
  }

  std::vector<int32_t> seqs;
  bool all_in_main_thread = true;
};

// A worker sends 0 to 4 one-way and then 5 as a waited request. The queue keeps its order, so the
// answer to 5 also proves that the first five have been handled.
TEST(LocalDeliveryTest, ALooperHandlesMessagesOfOtherThreadsInItsOwnThreadInOrder) {
  RecordingLooper looper;
  const Messenger to_looper(&looper);
  ASSERT_TRUE(to_looper.IsValid());
  // Shared with the detached thread, which may still be inside set_value when this test has its
  // result and returns.
  auto waited = std::make_shared<std::promise<std::pair<status_t, int32_t>>>();
  auto waited_result = waited->get_future();
  ASSERT_EQ(SpawnDetachedThread("local sender", [to_looper, waited] {
              for (int32_t seq = 0; seq < 5; ++seq) {
                Message numbered(kNumbered);
                numbered.AddInt32("seq", seq);
                to_looper.SendMessage(numbered);
              }
              Message ask(kAsk);
              ask.AddInt32("seq", 5);
              Message answer;
              const status_t status = to_looper.SendMessage(ask, &answer);
              int32_t seq = -1;
              answer.FindInt32("seq", &seq);
              // An answer of another kind is turned into -1, so the comparison with 5 fails for it
              // as well.
              waited->set_value({status, answer.what == kAnswer ? seq : -1});
              return 0;
            }),
            B_OK);
  // Polls instead of blocking in get(): the looper is served by this thread, so a blocked main
  // thread would leave the worker waiting for its answer.
  ProcessEventsUntil([&] {
    return waited_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  EXPECT_EQ(waited_result.get(), (std::pair<status_t, int32_t>{B_OK, 5}));
  EXPECT_EQ(looper.seqs, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(looper.all_in_main_thread);
}

// The thread that would wait is the one that has to handle the message, so the send must fail at
// once.
TEST(LocalDeliveryTest, AWaitingSendFromTheLoopersOwnThreadIsRefusedInsteadOfDeadlocking) {
  RecordingLooper looper;
  // Starts as kAnswer, so that a `what` of 0 afterwards shows that the refused send cleared it.
  Message reply(kAnswer);
  EXPECT_EQ(Messenger(&looper).SendMessage(Message(kAsk), &reply), B_NOT_ALLOWED);
  EXPECT_EQ(reply.what, 0u);
}

TEST(LocalDeliveryTest, AMessengerOfAGoneLooperIsInvalid) {
  auto looper = std::make_unique<RecordingLooper>();
  const Messenger to_looper(looper.get());
  looper.reset();
  EXPECT_FALSE(to_looper.IsValid());
  EXPECT_EQ(to_looper.SendMessage(Message(kNumbered)), B_ERROR);
}

// Destroying a looper must release senders that still wait for it. No event is processed in this
// test, so the answer cannot come from a handler.
TEST(LocalDeliveryTest, AMessageWaitingInAGoneLoopersQueueAnswersItsSender) {
  auto looper = std::make_unique<RecordingLooper>();
  const Messenger to_looper(looper.get());
  auto waited = std::make_shared<std::promise<status_t>>();
  auto waited_result = waited->get_future();
  auto sending = std::make_shared<std::atomic<bool>>(false);
  ASSERT_EQ(SpawnDetachedThread("local sender", [to_looper, waited, sending] {
              *sending = true;
              Message reply;
              waited->set_value(to_looper.SendMessage(Message(kAsk), &reply));
              return 0;
            }),
            B_OK);
  // The looper is destroyed without running its queue: whether the message was queued
  // already or comes too late, the sender gets an answer.
  while (!sending->load()) std::this_thread::yield();
  looper.reset();
  // Blocking is right here, unlike in the ordering test: the looper is gone, and the sender needs
  // nothing more from this thread's event loop.
  const status_t status = waited_result.get();
  EXPECT_TRUE(status == B_NO_REPLY || status == B_ERROR) << StatusName(status);
}

// The handler deletes the object it belongs to while the message loop is still delivering to it,
// and a waiting sender behind it must still be answered.
TEST(LocalDeliveryTest, AHandlerMayDestroyItsOwnLooperAndWhatWaitsBehindIsAnswered) {
  class SelfDestroying : public Looper {
   public:
    explicit SelfDestroying(std::unique_ptr<Looper>* owner) : owner_(owner) {}
    // The looper no longer exists after the reset, so nothing that uses its members may follow.
    // The pointer being reset lives in the test, outside the looper.
    void MessageReceived(Message&) override { owner_->reset(); }

   private:
    std::unique_ptr<Looper>* owner_;
  };
  std::unique_ptr<Looper> looper;
  looper = std::make_unique<SelfDestroying>(&looper);
  const Messenger to_looper(looper.get());
  // A one-way send from the looper's own thread is allowed and only queues the message. The looper
  // therefore stays alive until events are processed below, which leaves time to start the waiting
  // sender.
  ASSERT_EQ(to_looper.SendMessage(kNumbered), B_OK);
  // A waiting sender whose message comes behind the one that destroys the looper, or too late.
  auto waited = std::make_shared<std::promise<status_t>>();
  auto waited_result = waited->get_future();
  ASSERT_EQ(SpawnDetachedThread("local sender", [to_looper, waited] {
              Message reply;
              waited->set_value(to_looper.SendMessage(Message(kAsk), &reply));
              return 0;
            }),
            B_OK);
  // Waits first for the looper to go and then for the sender's result, because the sender may make
  // its attempt only after the destruction.
  ProcessEventsUntil([&] { return looper == nullptr; });
  ProcessEventsUntil([&] {
    return waited_result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  const status_t status = waited_result.get();
  EXPECT_TRUE(status == B_NO_REPLY || status == B_ERROR) << StatusName(status);
  EXPECT_FALSE(to_looper.IsValid());
  EXPECT_EQ(to_looper.SendMessage(kNumbered), B_ERROR);
  QCoreApplication::processEvents();  // the looper's leftovers are cleaned up
}

// An application of this test program: it sends to its own signature from a worker thread,
// one-way and waiting, and records what reaches MessageReceived.
class SelfSendingApp : public Application {
 public:
  SelfSendingApp() : Application(kSelf) {}

  // Takes its notes before the worker starts, so `seen_before_ready` can only be set by the
  // message posted before Run.
  void ReadyToRun() override {
    ++ready_calls;
    seen_before_ready = !seqs.empty();
    listed_teams = roster::GetAppList(kSelf);
    // The thread uses the application through `this`, so kFinish has to be its last send: that
    // message ends Run, and no member is touched after it.
    SpawnDetachedThread("self sender", [this] {
      const Messenger self(kSelf);
      for (int32_t seq = 1; seq <= 3; ++seq) {
        Message numbered(kNumbered);
        numbered.AddInt32("seq", seq);
        self.SendMessage(numbered);
      }
      Message ask(kAsk);
      ask.AddInt32("seq", 4);
      Message answer;
      worker_send_status = self.SendMessage(ask, &answer);
      worker_answer = answer.what;
      self.SendMessage(kFinish);
      return 0;
    });
  }

  void MessageReceived(Message& message) override {
    all_in_main_thread = all_in_main_thread && InMainThread();
    int32_t seq = -1;
    // kFinish has no "seq" and keeps -1, so its return address is checked too; only the early
    // message, number 0, is exempt.
    message.FindInt32("seq", &seq);
    // Everything but the message posted before Run came through a Messenger.
    if (seq != 0)
      return_addresses_are_own = return_addresses_are_own && message.ReturnAddress() == OwnUniqueName();
    switch (message.what) {
      case kNumbered:
        seqs.push_back(seq);
        return;
      case kAsk: {
        seqs.push_back(seq);
        asked_waiting = message.IsSourceWaiting();
        message.SendReply(kAnswer);
        return;
      }
      case kFinish: {
        // The main thread cannot wait for its own answer: refused, not a deadlock.
        Message reply;
        main_thread_send_status = Messenger(kSelf).SendMessage(Message(kAsk), &reply);
        // Called from the handler of the worker's last message, when the three numbered messages
        // and the question have already been handled.
        Quit();
        return;
      }
      default:
        // Recorded like the others, so an unexpected message spoils the exact list the test
        // compares.
        seqs.push_back(seq);
        Application::MessageReceived(message);
    }
  }

  int ready_calls = 0;
  bool seen_before_ready = false;
  std::vector<team_id> listed_teams;
  std::vector<int32_t> seqs;
  bool all_in_main_thread = true;
  bool return_addresses_are_own = true;
  bool asked_waiting = false;
  // Atomic because the worker writes them and the test reads them. These two and the status below
  // start at values the test does not expect, so a send that never happened cannot pass.
  std::atomic<status_t> worker_send_status{B_ERROR};
  std::atomic<uint32_t> worker_answer{0};
  status_t main_thread_send_status = B_OK;
};

// Puts one message in the queue before Run, lets the worker add four more, and checks order,
// thread, addresses and statuses after Run has returned.
TEST(LocalDeliveryTest, MessagesToTheOwnSignatureReachTheApplicationAfterReadyToRun) {
  SelfSendingApp app;
  Message early(kNumbered);
  early.AddInt32("seq", 0);
  ASSERT_EQ(app.PostMessage(early), B_OK);  // waits in the queue until ReadyToRun has run

  EXPECT_EQ(app.Run(), 0);

  EXPECT_FALSE(app.AnotherInstanceRuns());
  EXPECT_EQ(app.ready_calls, 1);
  EXPECT_FALSE(app.seen_before_ready);
  EXPECT_EQ(app.listed_teams, (std::vector<team_id>{OwnUniqueName()}));
  // 0 is the early message, 1 to 3 are the one-way sends and 4 is the waited question; kFinish
  // records no number.
  EXPECT_EQ(app.seqs, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(app.all_in_main_thread);
  EXPECT_TRUE(app.asked_waiting);
  EXPECT_EQ(app.worker_send_status.load(), B_OK);
  EXPECT_EQ(app.worker_answer.load(), kAnswer);
  EXPECT_EQ(app.main_thread_send_status, B_NOT_ALLOWED);
  // The name is given back when Run ends.
  EXPECT_TRUE(roster::GetAppList(kSelf).empty());
}

// Run is not called here: the information about the program must be available from construction
// on.
TEST(LocalDeliveryTest, TheApplicationKnowsItsExecutableAndItsVolume) {
  const Application app(kSelf);
  app_info info;
  ASSERT_EQ(app.GetAppInfo(&info), B_OK);
  EXPECT_EQ(info.signature, kSelf);
  EXPECT_EQ(info.team, OwnUniqueName());
  EXPECT_EQ(info.ref.Path(), QCoreApplication::applicationFilePath().toStdString());
  EXPECT_EQ(info.device, dev_for_path(info.ref.directory));
}

// The message is queued before Run and must never be handled, since Quit in ReadyToRun ends the
// loop before the queue gets its turn.
TEST(LocalDeliveryTest, AQuitBeforeTheLoopStartsEndsRunAfterReadyToRun) {
  class QuitAtOnce : public Application {
   public:
    QuitAtOnce() : Application(kSelf) {}
    void ReadyToRun() override {
      ++ready_calls;
      Quit();
    }
    void MessageReceived(Message&) override { ++messages; }
    int ready_calls = 0;
    int messages = 0;
  } app;
  app.PostMessage(kNumbered);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.ready_calls, 1);
  EXPECT_EQ(app.messages, 0);
}

// The application object stays in scope to the end, so the sends must fail because Run has ended
// and not because the object is gone.
TEST(LocalDeliveryTest, AnApplicationWhoseRunHasEndedIsNotReachedByItsSignature) {
  class QuitAtOnce : public Application {
   public:
    QuitAtOnce() : Application(kSelf) {}
    void ReadyToRun() override { Quit(); }
  } app;
  ASSERT_EQ(app.Run(), 0);
  // The name is given back: a message to the signature has nobody to go to, also while
  // the application object still exists.
  const Messenger self(kSelf);
  // The messenger is made from the signature and not from the object, so its validity depends on
  // somebody owning the name.
  EXPECT_FALSE(self.IsValid());
  EXPECT_EQ(self.SendMessage(kNumbered), B_NAME_NOT_FOUND);
  Message reply(kAnswer);
  // A waited send must fail in the same way as a one-way one and also clear the reply prepared
  // above.
  EXPECT_EQ(self.SendMessage(Message(kAsk), &reply), B_NAME_NOT_FOUND);
  EXPECT_EQ(reply.what, 0u);
}

}  // namespace
}  // namespace platform

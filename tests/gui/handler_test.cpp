// Handlers inside a looper: one queue, arrival order across handlers, messages to a handler
// that left are dropped, filters see a handler's messages first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui_test_support.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"

namespace platform {
namespace {

// Posts notes to a looper and its two handlers, runs the event loop and compares the journal they
// all write to. Posting only queues a message, so a test can remove or destroy a handler between
// posting and delivery. The order of the journal's entries is the order of delivery.
constexpr uint32_t kNote = FourCC("tNOT");

struct Journal {
  std::vector<std::string> entries;
};

class NamedHandler : public Handler {
 public:
  // The journal is borrowed and must outlive the handler.
  NamedHandler(std::string name, Journal* journal) : name_(std::move(name)), journal_(journal) {}
  void MessageReceived(Message& message) override {
    std::string text;
    message.FindString("text", &text);
    // A message without a "text" field leaves the text empty, so the entry is just the name and a
    // colon.
    journal_->entries.push_back(name_ + ":" + text);
  }

 private:
  std::string name_;
  Journal* journal_;
};

class NamedLooper : public Looper {
 public:
  explicit NamedLooper(Journal* journal) : journal_(journal) {}
  void MessageReceived(Message& message) override {
    std::string text;
    message.FindString("text", &text);
    journal_->entries.push_back("looper:" + text);
  }

 private:
  Journal* journal_;
};

Message Note(const std::string& text) {
  Message message(kNote);
  message.AddString("text", text);
  return message;
}

class HandlerTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order: the handlers go before the looper they were added to,
  // and the journal goes last.
  Journal journal_;
  NamedLooper looper_{&journal_};
  NamedHandler first_{"first", &journal_};
  std::unique_ptr<NamedHandler> second_ = std::make_unique<NamedHandler>("second", &journal_);
  void SetUp() override {
    looper_.AddHandler(&first_);
    looper_.AddHandler(second_.get());
  }
};

TEST_F(HandlerTest, MessagesKeepTheirArrivalOrderAcrossTheHandlersOfALooper) {
  looper_.PostMessage(Note("1"), &first_);
  Messenger(second_.get()).SendMessage(Note("2"));
  // Without a handler, the note goes to the looper itself.
  looper_.PostMessage(Note("3"));
  looper_.PostMessage(Note("4"), &first_);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return journal_.entries.size() == 4; }));
  EXPECT_EQ(journal_.entries,
            (std::vector<std::string>{"first:1", "second:2", "looper:3", "first:4"}));
}

TEST_F(HandlerTest, AMessageForAHandlerThatLeftOrWasDestroyedIsDropped) {
  looper_.PostMessage(Note("removed"), &first_);
  looper_.PostMessage(Note("destroyed"), second_.get());
  // Queued last, so once its entry appears the two notes before it have had their turn.
  looper_.PostMessage(Note("end"));
  EXPECT_TRUE(looper_.RemoveHandler(&first_));
  second_.reset();
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return !journal_.entries.empty(); }));
  gui_test::DrainEvents();
  EXPECT_EQ(journal_.entries, (std::vector<std::string>{"looper:end"}));
  // Only first_ was removed by hand; second_ left the looper by being destroyed.
  EXPECT_EQ(looper_.CountHandlers(), 0);
}

TEST_F(HandlerTest, AFilterSeesTheMessageFirstAndMaySkipItOrSendItElsewhere) {
  // Built for kNote, so messages with another code pass it by. It borrows the handler it redirects
  // to.
  class Redirect : public MessageFilter {
   public:
    explicit Redirect(Handler* to) : MessageFilter(kNote), to_(to) {}
    filter_result Filter(Message* message, Handler** target) override {
      std::string text;
      message->FindString("text", &text);
      if (text == "skip") return B_SKIP_MESSAGE;
      *target = to_;
      return B_DISPATCH_MESSAGE;
    }

   private:
    Handler* to_;
  };
  first_.AddFilter(std::make_unique<Redirect>(second_.get()));
  looper_.PostMessage(Note("skip"), &first_);
  looper_.PostMessage(Note("moved"), &first_);
  looper_.PostMessage(Message(FourCC("tOTH")), &first_);  // another code: not filtered
  // Three messages give two entries, since the skipped one reaches nobody.
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return journal_.entries.size() == 2; }));
  // The redirected note is written by second_ alone; "first:" is the unfiltered message, which
  // carries no text.
  EXPECT_EQ(journal_.entries, (std::vector<std::string>{"second:moved", "first:"}));
}

}  // namespace
}  // namespace platform

// The conversation with the server on its own, its transport, roster and timer the test's:
// what each handed-back message does to the request in flight (acknowledged, not
// acknowledged, the server gone mid-wait, the bound passed), and which answers count for it
// (late, twice, of another request, of another server).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/bus/server_conversation.h"

namespace typing_test {
namespace {

using platform::Message;
using typing::RequestKind;
using typing::SendResult;
using Step = typing::ConversationStep;

constexpr uint32_t kLearnSent = platform::FourCC("tLRS");
constexpr uint32_t kThinkSent = platform::FourCC("tTHS");
constexpr uint32_t kOwner = platform::FourCC("tOWN");
constexpr uint32_t kBound = platform::FourCC("tBND");
constexpr platform::bigtime_t kLearnBound = 7'000'000;
constexpr platform::bigtime_t kThinkBound = 3'000'000;
constexpr const char* kServer = ":1.10";
constexpr const char* kOtherServer = ":1.20";

// What the fakes saw, kept by the test (the conversation owns the fakes).
struct Bus {
  std::vector<Message> sent;
  platform::status_t send_status = platform::B_OK;
  int cancels = 0;
  std::optional<uint32_t> watching;  // the code of the watch that lives
  std::string owner = kServer;
  std::vector<std::pair<Message, platform::bigtime_t>> timers;
};

class FakeTransport : public typing::ServerTransport {
 public:
  explicit FakeTransport(Bus* bus) : bus_(bus) {}
  platform::status_t Send(const Message& request, const platform::Messenger&, uint32_t) override {
    if (bus_->send_status == platform::B_OK) bus_->sent.push_back(request);
    return bus_->send_status;
  }
  uint32_t LaunchedWhat() const override { return 0; }
  void Launched(const Message&) override {}
  void Cancel() override { ++bus_->cancels; }
  bool Launching() const override { return false; }

 private:
  Bus* bus_;
};

class FakeRoster : public typing::ServerRoster {
 public:
  explicit FakeRoster(Bus* bus) : bus_(bus) {}
  void Watch(const platform::Messenger&, uint32_t what) override { bus_->watching = what; }
  void StopWatching() override { bus_->watching.reset(); }
  platform::team_id Owner() const override { return bus_->owner; }

 private:
  Bus* bus_;
};

class FakeTimer : public typing::ConversationTimer {
 public:
  explicit FakeTimer(Bus* bus) : bus_(bus) {}
  void PostAfter(const platform::Messenger&, Message message, platform::bigtime_t delay) override {
    bus_->timers.emplace_back(std::move(message), delay);
  }

 private:
  Bus* bus_;
};

Message ThinOf(const std::vector<double>& inputs) {
  platform::Result<Message> thin =
      protocol::EncodeTrainerThink(std::string(protocol::SCRIBIO_SIG), 0, inputs);
  EXPECT_TRUE(thin.ok());
  return thin.ok() ? std::move(thin).value() : Message();
}

Message LessOf() {
  platform::Result<Message> less =
      protocol::EncodeTrainerLearning({2, 1}, {{0.1, 0.2}, {0.3, 0.4}}, {1.0, 0.0});
  EXPECT_TRUE(less.ok());
  return less.ok() ? std::move(*less) : Message();
}

Message From(Message answer, const std::string& sender) {
  answer.SetDelivery(sender, nullptr);
  return answer;
}

Message ThoughtOf(const std::vector<double>& inputs, const std::string& sender = kServer) {
  protocol::ThinkAnswerWriter writer(int32_t(inputs.size()), 1);
  writer.Add(inputs, std::vector<double>{0.99});
  return From(writer.Finish(), sender);
}

Message Outcome(uint32_t what, platform::status_t status) {
  Message outcome = status == platform::B_OK ? protocol::EncodeAcknowledgement() : Message();
  outcome.what = what;
  outcome.AddInt32(platform::kOutcomeStatusField, status);
  return outcome;
}

Message OwnerChange(const std::string& team) {
  Message change(kOwner);
  change.AddString(platform::roster::kWatchTeamField, team);
  return change;
}

const std::vector<double> kTyped = {0.8, 1.2, 0.8};

class ServerConversationTest : public ::testing::Test {
 protected:
  ServerConversationTest()
      : conversation_(typing::ConversationCodes{kLearnSent, kThinkSent, kOwner, kBound, kLearnBound,
                                                kThinkBound},
                      std::make_unique<FakeTransport>(&bus_), std::make_unique<FakeRoster>(&bus_),
                      std::make_unique<FakeTimer>(&bus_)) {}

  // Sends a think request of kTyped, or a learning, and hands back its acknowledgement.
  Step SendAndAcknowledge(RequestKind kind) {
    const Step sent = conversation_.Send(kind, kind == RequestKind::kThink ? ThinOf(kTyped) : LessOf());
    EXPECT_EQ(sent.kind, Step::Kind::kNothing);
    return conversation_.HandBack(
        Outcome(kind == RequestKind::kThink ? kThinkSent : kLearnSent, platform::B_OK));
  }

  Bus bus_;
  typing::ServerConversation conversation_;
};

TEST_F(ServerConversationTest, AnAcknowledgedRequestWatchesTheServerAndPostsItsBound) {
  for (const RequestKind kind : {RequestKind::kThink, RequestKind::kLearn}) {
    SCOPED_TRACE(kind == RequestKind::kThink ? "think" : "learn");
    bus_.timers.clear();
    const Step step = SendAndAcknowledge(kind);
    EXPECT_EQ(step.kind, Step::Kind::kAcknowledged);
    EXPECT_FALSE(step.server_gone);
    EXPECT_TRUE(conversation_.IsAcknowledged());
    EXPECT_EQ(conversation_.Server(), kServer);
    EXPECT_EQ(bus_.watching, kOwner);
    ASSERT_EQ(bus_.timers.size(), 1u);
    EXPECT_EQ(bus_.timers[0].first.what, kBound);
    EXPECT_EQ(bus_.timers[0].second, kind == RequestKind::kThink ? kThinkBound : kLearnBound);
    // A second outcome of the same send changes nothing.
    EXPECT_EQ(conversation_.HandBack(Outcome(kind == RequestKind::kThink ? kThinkSent : kLearnSent,
                                             platform::B_OK))
                  .kind,
              Step::Kind::kNothing);
    const Message answer = kind == RequestKind::kThink ? ThoughtOf(kTyped)
                                                       : From(protocol::EncodeLearned(), kServer);
    EXPECT_TRUE(conversation_.TakeAnswer(answer));
    EXPECT_FALSE(conversation_.InFlight());
    EXPECT_FALSE(bus_.watching.has_value()) << "the watch ends with the request";
  }
}

TEST_F(ServerConversationTest, AKindWithoutABoundPostsNone) {
  conversation_.SetBound(RequestKind::kThink, 0);
  EXPECT_EQ(SendAndAcknowledge(RequestKind::kThink).kind, Step::Kind::kAcknowledged);
  EXPECT_TRUE(bus_.timers.empty());
}

// A request without an acknowledgement is given up at once; only a server that may still
// read a learning owes its answer.
struct NoAcknowledgement {
  const char* name;
  RequestKind kind;
  platform::status_t send_status;  // what the transport returns at once
  std::function<Message()> outcome;  // the outcome handed back (none when the send failed)
  SendResult result;
  platform::status_t status;  // the step's: the send's, or the outcome's
  bool owed;
};

class NoAcknowledgementTest : public ServerConversationTest,
                              public ::testing::WithParamInterface<NoAcknowledgement> {};

TEST_P(NoAcknowledgementTest, GivesTheRequestUp) {
  const NoAcknowledgement& c = GetParam();
  bus_.send_status = c.send_status;
  Step step = conversation_.Send(c.kind, c.kind == RequestKind::kThink ? ThinOf(kTyped) : LessOf());
  if (c.outcome) {
    ASSERT_EQ(step.kind, Step::Kind::kNothing);
    step = conversation_.HandBack(c.outcome());
  }
  EXPECT_EQ(step.kind, Step::Kind::kNotAcknowledged);
  EXPECT_EQ(step.send, c.result);
  EXPECT_EQ(step.status, c.status) << platform::StatusName(step.status);
  EXPECT_FALSE(conversation_.InFlight());
  EXPECT_FALSE(bus_.watching.has_value());
  EXPECT_TRUE(bus_.timers.empty());
  EXPECT_FALSE(conversation_.TakeAnswer(c.kind == RequestKind::kThink
                                            ? ThoughtOf(kTyped)
                                            : From(protocol::EncodeLearned(), kServer)));
  EXPECT_EQ(conversation_.TakeOwedAnswer(kServer), c.owed);
}

Message LaunchFailed() {
  Message outcome = Outcome(kThinkSent, platform::B_ERROR);
  outcome.AddBool(typing::kLaunchFailedField, true);
  return outcome;
}

// A reply that came in time but is no acknowledgement (no "GetIt").
Message ReplyWithoutAcknowledgement() {
  Message outcome(kLearnSent);
  outcome.AddInt32(platform::kOutcomeStatusField, platform::B_OK);
  return outcome;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, NoAcknowledgementTest,
    ::testing::Values(
        NoAcknowledgement{"AThinkNotAcknowledgedInTime", RequestKind::kThink, platform::B_OK,
                          [] { return Outcome(kThinkSent, platform::B_TIMED_OUT); },
                          SendResult::kNotAnswering, platform::B_TIMED_OUT, false},
        NoAcknowledgement{"ALearningNotAcknowledgedInTime", RequestKind::kLearn, platform::B_OK,
                          [] { return Outcome(kLearnSent, platform::B_TIMED_OUT); },
                          SendResult::kNotAnswering, platform::B_TIMED_OUT, true},
        NoAcknowledgement{"ALearningToNoSuchServer", RequestKind::kLearn, platform::B_OK,
                          [] { return Outcome(kLearnSent, platform::B_NAME_NOT_FOUND); },
                          SendResult::kFailed, platform::B_NAME_NOT_FOUND, false},
        NoAcknowledgement{"AReplyWithoutTheAcknowledgement", RequestKind::kLearn, platform::B_OK,
                          ReplyWithoutAcknowledgement, SendResult::kFailed, platform::B_OK, false},
        NoAcknowledgement{"TheServerCouldNotBeStarted", RequestKind::kThink, platform::B_OK,
                          LaunchFailed, SendResult::kLaunchFailed, platform::B_ERROR, false},
        NoAcknowledgement{"NothingCouldBeSent", RequestKind::kLearn, platform::B_BAD_VALUE, nullptr,
                          SendResult::kFailed, platform::B_BAD_VALUE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerConversationTest, TheServerGoneMidWaitGivesTheRequestUpAndItsAnswerCountsForNothing) {
  ASSERT_EQ(SendAndAcknowledge(RequestKind::kLearn).kind, Step::Kind::kAcknowledged);
  EXPECT_EQ(conversation_.HandBack(OwnerChange(kServer)).kind, Step::Kind::kNothing)
      << "the same server";
  EXPECT_EQ(conversation_.HandBack(OwnerChange("")).kind, Step::Kind::kServerLeft);
  EXPECT_FALSE(conversation_.InFlight());
  EXPECT_FALSE(bus_.watching.has_value());
  EXPECT_FALSE(conversation_.TakeAnswer(From(protocol::EncodeLearned(), kServer)));
  EXPECT_FALSE(conversation_.TakeOwedAnswer(kServer)) << "a server that left owes nothing";
  EXPECT_EQ(conversation_.HandBack(OwnerChange(kOtherServer)).kind, Step::Kind::kNothing);
}

TEST_F(ServerConversationTest, TheServerGoneBeforeTheAcknowledgementWasReadGivesTheRequestUp) {
  bus_.owner.clear();
  const Step step = SendAndAcknowledge(RequestKind::kThink);
  EXPECT_EQ(step.kind, Step::Kind::kAcknowledged);
  EXPECT_TRUE(step.server_gone);
  EXPECT_FALSE(conversation_.InFlight());
  EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf(kTyped, "")));
}

TEST_F(ServerConversationTest, AnAnswerAfterTheBoundIsLateAndALateLearningAnswerIsOwed) {
  for (const RequestKind kind : {RequestKind::kThink, RequestKind::kLearn}) {
    SCOPED_TRACE(kind == RequestKind::kThink ? "think" : "learn");
    bus_.timers.clear();
    ASSERT_EQ(SendAndAcknowledge(kind).kind, Step::Kind::kAcknowledged);
    ASSERT_EQ(bus_.timers.size(), 1u);
    Message older = bus_.timers[0].first;
    older.ReplaceInt32("wait", 0);
    EXPECT_EQ(conversation_.HandBack(older).kind, Step::Kind::kNothing) << "an older wait's bound";
    EXPECT_EQ(conversation_.HandBack(bus_.timers[0].first).kind, Step::Kind::kTimedOut);
    EXPECT_FALSE(conversation_.InFlight());
    EXPECT_EQ(conversation_.HandBack(bus_.timers[0].first).kind, Step::Kind::kNothing);
    if (kind == RequestKind::kThink) {
      EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf(kTyped)));
      EXPECT_FALSE(conversation_.TakeOwedAnswer(kServer)) << "its vectors tell it apart";
    } else {
      // The next learning is in flight when the late answer comes: it is owed, not taken.
      ASSERT_EQ(SendAndAcknowledge(kind).kind, Step::Kind::kAcknowledged);
      EXPECT_TRUE(conversation_.TakeOwedAnswer(kServer));
      EXPECT_FALSE(conversation_.TakeOwedAnswer(kServer)) << "one answer owed at most";
      EXPECT_TRUE(conversation_.InFlight());
      conversation_.GiveUp(false);
    }
  }
}

TEST_F(ServerConversationTest, AnAnswerCountsOnceAndOnlyForItsOwnRequest) {
  ASSERT_EQ(SendAndAcknowledge(RequestKind::kThink).kind, Step::Kind::kAcknowledged);
  EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf({0.8, 1.2, 0.9}))) << "another request's";
  EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf(kTyped, kOtherServer))) << "another server's";
  EXPECT_FALSE(conversation_.TakeAnswer(From(protocol::EncodeLearned(), kServer)))
      << "a learning's answer";
  EXPECT_TRUE(conversation_.InFlight());
  EXPECT_TRUE(conversation_.TakeAnswer(ThoughtOf(kTyped)));
  EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf(kTyped))) << "a second answer";
  EXPECT_FALSE(conversation_.TakeAnswer(From(protocol::EncodeError("late"), kServer)));
}

TEST_F(ServerConversationTest, AServersErrorEndsTheRequestInFlight) {
  ASSERT_EQ(SendAndAcknowledge(RequestKind::kThink).kind, Step::Kind::kAcknowledged);
  EXPECT_FALSE(conversation_.TakeAnswer(From(protocol::EncodeError("no"), kOtherServer)));
  EXPECT_TRUE(conversation_.TakeAnswer(From(protocol::EncodeError("no"), kServer)));
  EXPECT_FALSE(conversation_.InFlight());
}

TEST_F(ServerConversationTest, ANewSendCancelsWhatTheLastOneWaitedFor) {
  ASSERT_EQ(SendAndAcknowledge(RequestKind::kThink).kind, Step::Kind::kAcknowledged);
  const Message bound = bus_.timers.back().first;
  const int cancels = bus_.cancels;
  ASSERT_EQ(conversation_.Send(RequestKind::kThink, ThinOf({0.5, 0.5, 0.5})).kind,
            Step::Kind::kNothing);
  EXPECT_GT(bus_.cancels, cancels);
  EXPECT_FALSE(bus_.watching.has_value());
  EXPECT_EQ(conversation_.HandBack(bound).kind, Step::Kind::kNothing) << "the old wait's bound";
  EXPECT_FALSE(conversation_.TakeAnswer(ThoughtOf(kTyped))) << "the old request's answer";
  EXPECT_TRUE(conversation_.TakeAnswer(ThoughtOf({0.5, 0.5, 0.5}, "")))
      << "before its acknowledgement, from any sender";
}

// A message that comes to the conversation itself (a handler of its owner's looper) tells the
// owner its step, with the kind of the request it was about even when the step ended it; a
// message that does nothing tells nothing.
TEST_F(ServerConversationTest, AMessageThatComesToItTellsTheOwnerTheStepOfItsRequest) {
  std::vector<std::pair<RequestKind, Step::Kind>> told;
  conversation_.Join(nullptr, [&told](RequestKind kind, const Step& step) {
    told.emplace_back(kind, step.kind);
  });
  ASSERT_EQ(conversation_.Send(RequestKind::kLearn, LessOf()).kind, Step::Kind::kNothing);
  Message outcome = Outcome(kLearnSent, platform::B_OK);
  conversation_.MessageReceived(outcome);
  ASSERT_EQ(bus_.timers.size(), 1u);
  conversation_.MessageReceived(bus_.timers[0].first);
  EXPECT_FALSE(conversation_.InFlight());
  Message change = OwnerChange("");
  conversation_.MessageReceived(change);  // no request in flight any more
  conversation_.MessageReceived(outcome);  // a second outcome of the same send
  const std::vector<std::pair<RequestKind, Step::Kind>> expected = {
      {RequestKind::kLearn, Step::Kind::kAcknowledged}, {RequestKind::kLearn, Step::Kind::kTimedOut}};
  EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace typing_test

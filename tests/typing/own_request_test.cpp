// Which answers count for the request in flight: only its own, only once, and none
// that a learning given up still owes.
#include <gtest/gtest.h>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/bus/own_request.h"

namespace typing_test {
namespace {

using typing::OwnRequest;
using typing::RequestKind;

// Drives one OwnRequest through the calls a sender makes: Sent, then perhaps Acknowledged, then
// TakeAnswer or GiveUp. Each test encodes answers with the protocol's own encoders and hands them
// over with a sender's bus name, so that content, sender and state together decide what counts.
// TakeAnswer settles the request in flight, while TakeOwedAnswer settles a debt that GiveUp left
// and does not touch the request in flight.
constexpr const char* kServer = ":1.10";
constexpr const char* kOtherServer = ":1.20";

// The output is 0.99 every time, so two of these answers differ only in the inputs they echo.
platform::Message ThoughtOf(const std::vector<double>& inputs) {
  protocol::ThinkAnswerWriter writer(int32_t(inputs.size()), 1);
  writer.Add(inputs, std::vector<double>{0.99});
  return writer.Finish();
}

TEST(OwnRequest, ATestCountsOnlyTheAnswerThatEchoesItsVectorsAndOnlyOnce) {
  const std::vector<double> typed = {0.8, 1.2, 0.8};
  OwnRequest request;
  request.Sent(RequestKind::kThink, {typed});
  request.Acknowledged(kServer);
  // The refused answers come first because the accepted one ends the request. Each refusal must
  // also leave the request in flight, or the right answer below would no longer be taken.
  EXPECT_FALSE(request.TakeAnswer(ThoughtOf({0.8, 1.2, 0.9}), kServer)) << "another typing";
  EXPECT_FALSE(request.TakeAnswer(ThoughtOf(typed), kOtherServer)) << "another server";
  EXPECT_FALSE(request.TakeAnswer(protocol::EncodeLearned(), kServer)) << "a learning answer";
  EXPECT_TRUE(request.TakeAnswer(ThoughtOf(typed), kServer));
  EXPECT_FALSE(request.InFlight());
  EXPECT_FALSE(request.TakeAnswer(ThoughtOf(typed), kServer)) << "a second answer";
}

TEST(OwnRequest, AnAnswerBeforeTheAcknowledgementCountsFromAnyServer) {
  OwnRequest request;
  request.Sent(RequestKind::kLearn);
  EXPECT_TRUE(request.TakeAnswer(protocol::EncodeLearned(), kServer));
}

TEST(OwnRequest, NothingInFlightTakesNoAnswer) {
  OwnRequest request;
  EXPECT_FALSE(request.TakeAnswer(protocol::EncodeLearned(), kServer));
  EXPECT_FALSE(request.TakeAnswer(protocol::EncodeError("no"), kServer));
}

TEST(OwnRequest, ALearningGivenUpWhileItsServerMayRunItOwesThatServerOneAnswer) {
  struct Case {
    const char* name;
    bool server_may_answer;
    const char* late_sender;
    bool dropped;
  };
  const Case cases[] = {
      {"a stopped server answers later", true, kServer, true},
      {"another server owes nothing", true, kOtherServer, false},
      {"a server that left owes nothing", false, kServer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnRequest request;
    request.Sent(RequestKind::kLearn);
    // The debt is tied to the server named here: in the second case kServer owes an answer, so one
    // from kOtherServer is not dropped.
    request.GiveUp(kServer, c.server_may_answer);
    EXPECT_FALSE(request.InFlight());
    // The next learning is in flight when the late answer comes.
    request.Sent(RequestKind::kLearn);
    EXPECT_EQ(request.TakeOwedAnswer(c.late_sender), c.dropped);
    // A debt that outlived its one answer would swallow the new learning's own, since learning
    // answers carry nothing that tells one from another.
    EXPECT_FALSE(request.TakeOwedAnswer(c.late_sender)) << "one answer owed at most";
    EXPECT_TRUE(request.InFlight());
  }
}

TEST(OwnRequest, AGivenUpTestOwesNothingItsVectorsTellItsAnswerApart) {
  OwnRequest request;
  request.Sent(RequestKind::kThink, {{0.5}});
  request.GiveUp(kServer, true);
  EXPECT_FALSE(request.TakeOwedAnswer(kServer));
  request.Sent(RequestKind::kThink, {{0.7}});
  // The late {0.5} is refused by its vectors alone, and {0.7} stays in flight to be answered next.
  EXPECT_FALSE(request.TakeAnswer(ThoughtOf({0.5}), kServer));
  EXPECT_TRUE(request.TakeAnswer(ThoughtOf({0.7}), kServer));
}

}  // namespace
}  // namespace typing_test

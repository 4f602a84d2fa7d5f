// The bounds of the server's work seen from its clients: an answer too big for the bus, more
// learning requests than may run at once, and more request bytes than the server holds.
#include <chrono>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "server/job_bounds.h"
#include "server_fixture.h"

namespace server_test {
namespace {

TEST_F(ServerTest, AThinkingRequestWhoseAnswerCannotTravelGetsBokoAtOnce) {
  Peer& owner = StartPeer(kOwnerA);
  // One input, 2000 outputs: an answer takes 16 KB per vector, a request 8 bytes.
  constexpr int kOutputs = 2000;
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  const std::vector<Pattern> patterns = {{{0.25}, Vector(kOutputs, 0.5)}};
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {1, 2, kOutputs}, patterns, onePass)).what,
            protocol::MSG_LEARN_OK);

  const std::vector<Vector> tooMany(2100, Vector{0.5});
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, tooMany))), protocol::ERR_ANSWER_TOO_BIG);
  platform::Message fits = Ask(owner, ThinkRequest(kOwnerA, std::vector<Vector>(10, Vector{0.5})));
  ASSERT_EQ(fits.what, protocol::MSG_THINK_OK) << ErrorText(fits);
  EXPECT_EQ(Doubles(fits, protocol::FIELD_I_THINK).size(), size_t(10 * kOutputs));
}

// The answer's size is checked before the width of the vectors: vectors too short for the
// network, in a request whose answer could not travel, get the answer's text.
TEST_F(ServerTest, AnAnswerThatCannotTravelIsRefusedBeforeTheWidthOfItsVectors) {
  Peer& owner = StartPeer(kOwnerA);
  constexpr int kOutputs = 2000;
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  const std::vector<Pattern> patterns = {{{0.25, 0.75}, Vector(kOutputs, 0.5)}};
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, kOutputs}, patterns, onePass)).what,
            protocol::MSG_LEARN_OK);

  const std::vector<Vector> tooManyShort(2100, Vector{0.5});
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, tooManyShort))), protocol::ERR_ANSWER_TOO_BIG);
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {Vector{0.5}}))),
            protocol::ERR_THINK_VECTOR_TOO_SHORT);
}

TEST_F(ServerTest, LearnsBeyondTheRunningBoundWaitInOrderAndThinkingIsNotHeldBack) {
  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);
  // Learns that train to the pass cap fill every slot; more wait behind them. Each request is
  // acknowledged at once.
  LearnParameters never;
  never.tolerance = 0.0;
  const int learns = server::kMaxRunningLearningJobs + 2;
  for (int n = 0; n < learns; ++n) {
    ExpectAcknowledged(owner, LearnRequest(kOwnerA, {2, 2, 1}, ContradictoryPatterns(2, 20), never));
  }
  // A thinking request runs beside them.
  ExpectAcknowledged(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}));
  std::optional<platform::Message> first = owner.NextMessage();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->what, protocol::MSG_THINK_OK) << ErrorText(*first);
  // Every learn ends with the not-converged text.
  for (int n = 0; n < learns; ++n) {
    std::optional<platform::Message> answer = owner.NextMessage();
    ASSERT_TRUE(answer) << n;
    EXPECT_EQ(ErrorText(*answer), protocol::ERR_NOT_CONVERGED) << n;
  }
}

TEST_F(ServerTest, RequestsBeyondTheBytesTheServerHoldsAreRefusedWithBoko) {
  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);
  // Learns of nearly 32 MiB each that train long: they stay held while the next ones come.
  constexpr int kInputs = 4000;
  const size_t requestBytes = (size_t(32) << 20) - (size_t(256) << 10);
  const int patterns = int(requestBytes / (kInputs * sizeof(double)));
  std::vector<Pattern> big(size_t(patterns), Pattern{Vector(kInputs, 0.5), {0.0}});
  for (size_t k = 1; k < big.size(); k += 2) big[k].outputs = {1.0};  // never all met
  LearnParameters never;
  never.tolerance = 0.0;
  const platform::Message request = LearnRequest(kOwnerA, {kInputs, 1, 1}, big, never);
  // A learning request is held twice (its message and the patterns its job builds), and its
  // network once its job runs.
  const size_t network = size_t(kInputs + 1) * server::kNetworkBytesPerLink +
                         size_t(kInputs + 2) * server::kNetworkBytesPerNode;
  const size_t held = 2 * requestBytes + network;
  const int fitting = int(server::kMaxHeldRequestBytes / held);
  for (int n = 0; n < fitting; ++n) ASSERT_EQ(owner.Post(request), platform::B_OK) << n;
  ASSERT_EQ(owner.Post(request), platform::B_OK);
  std::optional<platform::Message> refused = owner.NextMessage();
  ASSERT_TRUE(refused);
  EXPECT_EQ(ErrorText(*refused), protocol::ERR_SERVER_BUSY);
  // A small request still fits, and is served.
  platform::Message answer = Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}));
  EXPECT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
}

}  // namespace
}  // namespace server_test

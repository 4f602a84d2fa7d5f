// Requests shaped to hurt the server rather than to be served: larger or wider than any valid
// request (refused by the transport before they are read), items that cost memory but no bytes
// of payload (counted in the bytes the server holds), and a flood of costly thinks from one
// program (which must not hold back another program's think).
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <string>
#include <vector>

#include "platform/bus/bus_transport.h"
#include "protocol/protocol.h"
#include "server/job_bounds.h"
#include "raw_delivery.h"
#include "server_fixture.h"

namespace server_test {
namespace {

std::string DeliverRaw(const QByteArray& bytes) { return server_test::DeliverRaw(bytes, kWaitMs); }

TEST_F(ServerTest, RequestsLargerOrWiderThanAnyValidOneAreRefusedUnread) {
  Peer& owner = StartPeer(kOwnerA);
  // 8.4 million empty items: 33.6 MB, beyond the largest request.
  const uint32_t tooMany = uint32_t(server::kMaxRequestBytes / 4) + 1;
  EXPECT_EQ(DeliverRaw(EmptyItems(protocol::MSG_LEARN, tooMany)), platform::bus::kTooBigError);
  // More fields than a request has.
  platform::Message wide = ThinkRequest(kOwnerA, {{0.5, 0.5}});
  for (uint32_t f = uint32_t(wide.CountFields()); f <= server::kMaxRequestFields; ++f) {
    wide.AddInt32("extra" + std::to_string(f), 1);
  }
  EXPECT_EQ(DeliverRaw(platform::bus::FlattenToBytes(wide)), platform::bus::kTooBigError);
  // The server goes on serving; one field fewer is a request like any other.
  wide.RemoveField("extra" + std::to_string(server::kMaxRequestFields));
  EXPECT_EQ(DeliverRaw(platform::bus::FlattenToBytes(wide)), "");
  EXPECT_EQ(ErrorText(Ask(owner, wide)), protocol::ERR_ENTRY_NOT_FOUND);
}

// Learns that train to the bound of their work fill every learning slot: senders of two
// programs, so that the bound of one sender's running jobs leaves no slot free.
void FillLearningSlots(Peer& first, Peer& second) {
  LearnParameters never;
  never.tolerance = 0.0;
  for (int n = 0; n < server::kMaxRunningLearningJobs; ++n) {
    Peer& peer = n % 2 == 0 ? first : second;
    ASSERT_EQ(peer.Post(LearnRequest(peer.Signature(), {50, 50, 1}, ContradictoryPatterns(50, 50),
                                     never)),
              platform::B_OK);
  }
}

TEST_F(ServerTest, EmptyItemsCountInTheBytesTheServerHolds) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& other = StartPeer(kOwnerB);
  FillLearningSlots(owner, other);
  // Learning requests of 16 MB of empty items each wait behind them. Each holds at least
  // 32 MB in memory (8 bytes of bookkeeping per item), twice for a learning request: the
  // budget takes four at most.
  constexpr uint32_t kItems = 4u << 20;
  constexpr int kRequests = int(server::kMaxHeldRequestBytes / (size_t(kItems) * 8 * 2)) + 1;
  platform::Message request;
  const QByteArray bytes = EmptyItems(protocol::MSG_LEARN, kItems, kOwnerA);
  ASSERT_EQ(platform::bus::UnflattenFromBytes(bytes, &request), platform::B_OK);
  for (int n = 0; n < kRequests; ++n) ASSERT_EQ(owner.Post(request), platform::B_OK) << n;
  std::optional<platform::Message> refused = owner.NextMessage();
  ASSERT_TRUE(refused);
  EXPECT_EQ(ErrorText(*refused), protocol::ERR_SERVER_BUSY);
}

TEST_F(ServerTest, AFloodOfCostlyThinksDelaysAnotherSendersThinkByOneJobAtMost) {
  Peer& flooder = StartPeer(kOwnerA);
  Peer& login = StartPeer(kOwnerB);
  // A network whose every think takes a while (reading its 160 000 links), and a small one.
  constexpr int kWide = 400;
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  ASSERT_EQ(Ask(flooder, LearnRequest(kOwnerA, {kWide, kWide, 1}, EasyPatterns(kWide, 1), onePass))
                .what,
            protocol::MSG_LEARN_OK);
  ASSERT_EQ(Ask(login, LearnRequest(kOwnerB, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);

  // Every think of the flood is in the server before the login's think comes.
  constexpr int kFlood = 2 * server::kMaxRunningThinkingJobs;
  for (int n = 0; n < kFlood; ++n) {
    ExpectAcknowledged(flooder, ThinkRequest(kOwnerA, {Vector(kWide, 0.5)}));
  }
  platform::Message answer = Ask(login, ThinkRequest(kOwnerB, {{0.5, 0.5}}));
  ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
  // When the login has its answer, the flood has had two of its own at most.
  EXPECT_LE(flooder.PendingMessages(), 2u);
  for (int n = 0; n < kFlood; ++n) {
    std::optional<platform::Message> thought = flooder.NextMessage();
    ASSERT_TRUE(thought) << n;
    EXPECT_EQ(thought->what, protocol::MSG_THINK_OK) << ErrorText(*thought);
  }
}

}  // namespace
}  // namespace server_test

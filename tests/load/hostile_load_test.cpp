// The hostile shapes of requests under load, against the real server: learning requests of
// millions of empty items queued behind learns that fill every slot, messages larger or wider
// than any request, and a flood of costly thinks beside a login's think. Afterwards the
// server's peak memory (VmHWM) stays under the documented figure (docs/bounds.md), the login
// was answered before the flood's third answer, and the server still serves.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../server/raw_delivery.h"
#include "../server/requests.h"
#include "server_harness.h"
#include "load_peer.h"
#include "platform/bus/bus_transport.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/job_bounds.h"

namespace load_test {
namespace {

using server_test::LearnParameters;
using server_test::LearnRequest;
using server_test::ThinkRequest;
using server_test::Vector;

constexpr int kWaitMs = 300000;
// The server's peak memory with its queue full, whatever the requests' shape (docs/bounds.md).
constexpr size_t kPeakMemoryBytes = 2 * server::kMaxHeldRequestBytes;
// AddressSanitizer's shadow memory and quarantine (the sanitizer run) add to every
// allocation: the documented figure holds for the build users run, twice it there.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMeasuredBuildAllowance = 2;
#else
constexpr size_t kMeasuredBuildAllowance = 1;
#endif
// Requests of empty items: 12 just under the largest request, 2 just over it.
constexpr int kEmptyItemRequests = 12;
constexpr int kOversizeRequests = 2;

// A 'less' of one raw variable-size field of `count` empty items.
QByteArray EmptyItems(uint32_t count) { return server_test::EmptyItems(protocol::MSG_LEARN, count); }

std::string DeliverRaw(const QByteArray& bytes) { return server_test::DeliverRaw(bytes, kWaitMs); }

// A figure of process `pid` in bytes ("VmHWM:" its peak resident memory, "VmRSS:" its resident
// memory now); 0 when it cannot be read.
size_t MemoryFigure(qint64 pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return size_t(std::stoull(line.substr(name.size()))) * 1024;
  }
  return 0;
}

size_t PeakMemory(qint64 pid) { return MemoryFigure(pid, "VmHWM:"); }

std::string Signature(const std::string& name) { return "application/x-vnd.Cogitron-Hostile-" + name; }

size_t Count(const std::vector<platform::Message>& messages, uint32_t what) {
  size_t n = 0;
  for (const platform::Message& message : messages) n += message.what == what ? 1 : 0;
  return n;
}

TEST(HostileLoadTest, PeakMemoryStaysUnderItsFigureAndAFloodDoesNotHoldBackALogin) {
  server_test::ServerProcess server;
  ASSERT_TRUE(server.Start());
  LoadPeer trainers[2] = {LoadPeer(Signature("TrainerA")), LoadPeer(Signature("TrainerB"))};
  LoadPeer flooder(Signature("Flooder"));
  LoadPeer login(Signature("Login"));
  for (LoadPeer* peer : {&trainers[0], &trainers[1], &flooder, &login}) peer->Start();
  ASSERT_TRUE(RunUntil([&] {
    return trainers[0].Ready() && trainers[1].Ready() && flooder.Ready() && login.Ready();
  }, kWaitMs));

  // Learns that train to the bound of their work fill every learning slot.
  LearnParameters never;
  never.tolerance = 0.0;
  for (int n = 0; n < server::kMaxRunningLearningJobs; ++n) {
    LoadPeer& trainer = trainers[n % 2];
    trainer.Send(LearnRequest(trainer.Signature(), {50, 50, 1},
                              server_test::ContradictoryPatterns(50, 50), never));
  }
  ASSERT_TRUE(RunUntil([&] { return trainers[0].AllReplied() && trainers[1].AllReplied(); },
                       kWaitMs));

  // Behind them: requests of millions of empty items, and messages beyond any request.
  const QByteArray largest = EmptyItems(uint32_t(server::kMaxRequestBytes / 4) - 8);
  int acknowledged = 0;
  for (int n = 0; n < kEmptyItemRequests; ++n) acknowledged += DeliverRaw(largest).empty() ? 1 : 0;
  EXPECT_EQ(acknowledged, kEmptyItemRequests);
  const QByteArray oversize = EmptyItems(uint32_t(server::kMaxRequestBytes / 4) + 1);
  for (int n = 0; n < kOversizeRequests; ++n) {
    EXPECT_EQ(DeliverRaw(oversize), platform::bus::kTooBigError);
  }
  platform::Message wide(protocol::MSG_THINK);
  for (int f = 0; f < 100000; ++f) wide.AddBool("f" + std::to_string(f), true);
  EXPECT_EQ(DeliverRaw(platform::bus::FlattenToBytes(wide)), platform::bus::kTooBigError);

  // A flood of costly thinks, then a login's think from another program.
  constexpr int kWide = 400;
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  flooder.Send(LearnRequest(flooder.Signature(), {kWide, kWide, 1},
                            server_test::EasyPatterns(kWide, 1), onePass));
  login.Send(LearnRequest(login.Signature(), {2, 2, 1}, server_test::EasyPatterns(2)));
  ASSERT_TRUE(RunUntil([&] { return flooder.Messages().size() == 1 && login.Messages().size() == 1; },
                       kWaitMs));
  ASSERT_EQ(flooder.Messages().front().what, protocol::MSG_LEARN_OK);
  ASSERT_EQ(login.Messages().front().what, protocol::MSG_LEARN_OK);
  constexpr int kFlood = 4 * server::kMaxRunningThinkingJobs;
  for (int n = 0; n < kFlood; ++n) flooder.Send(ThinkRequest(flooder.Signature(), {Vector(kWide, 0.5)}));
  ASSERT_TRUE(RunUntil([&] { return flooder.AllReplied(); }, kWaitMs));
  login.Send(ThinkRequest(login.Signature(), {{0.5, 0.5}}));
  ASSERT_TRUE(RunUntil([&] { return login.Messages().size() == 2; }, kWaitMs));
  EXPECT_EQ(login.Messages().back().what, protocol::MSG_THINK_OK);
  // The learn's answer and at most two of the flood's came before the login's.
  EXPECT_LE(Count(flooder.Messages(), protocol::MSG_THINK_OK), 2u);
  ASSERT_TRUE(RunUntil([&] { return flooder.Messages().size() == size_t(1 + kFlood); }, kWaitMs));
  EXPECT_EQ(Count(flooder.Messages(), protocol::MSG_THINK_OK), size_t(kFlood));

  const size_t peak = PeakMemory(server.Process().processId());
  std::printf("cogitron peak memory (VmHWM): %zu MiB\n", peak >> 20);
  EXPECT_GT(peak, 0u);
  EXPECT_LT(peak, kPeakMemoryBytes * kMeasuredBuildAllowance) << "peak " << (peak >> 20) << " MiB";
  EXPECT_TRUE(server.Stop());
}

// Messages over the size limit, of 48 MiB: the bus library reads each whole (and Qt decodes its
// argument) before the transport sees its length. The refusal costs nothing beyond that: the
// peak rises by about twice the message, no more for four of them than for one, and the
// memory is given back once it is refused.
TEST(HostileLoadTest, AMessageOverTheLimitCostsOnlyWhatTheBusLibraryReadUntilItIsRefused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's quarantine keeps freed memory resident: what a refused "
                  "message costs, and that it goes, is measured in the build users run";
#endif
  server_test::ServerProcess server;
  ASSERT_TRUE(server.Start());
  const qint64 pid = server.Process().processId();
  constexpr size_t kMessageBytes = size_t(48) << 20;
  constexpr size_t kSlack = size_t(16) << 20;
  const QByteArray oversize = EmptyItems(uint32_t(kMessageBytes / 4) - 8);
  const QByteArray bad("not a flattened message");
  // A bad message's answer tells that the server has handled, and dropped, the one before.
  ASSERT_EQ(DeliverRaw(bad), platform::bus::kBadMessageError);
  const size_t base_peak = PeakMemory(pid);
  const size_t base_resident = MemoryFigure(pid, "VmRSS:");
  ASSERT_EQ(DeliverRaw(oversize), platform::bus::kTooBigError);
  ASSERT_EQ(DeliverRaw(bad), platform::bus::kBadMessageError);
  const size_t one_peak = PeakMemory(pid);
  for (int n = 0; n < 3; ++n) ASSERT_EQ(DeliverRaw(oversize), platform::bus::kTooBigError);
  ASSERT_EQ(DeliverRaw(bad), platform::bus::kBadMessageError);
  const size_t four_peak = PeakMemory(pid);
  const size_t resident = MemoryFigure(pid, "VmRSS:");
  std::printf("a message of %zu MiB over the limit: cogitron peak memory (VmHWM) %zu MiB before, "
              "%zu MiB after one, %zu MiB after four; resident %zu MiB before, %zu MiB after\n",
              kMessageBytes >> 20, base_peak >> 20, one_peak >> 20, four_peak >> 20,
              base_resident >> 20, resident >> 20);
  EXPECT_LE(one_peak, base_peak + 2 * kMessageBytes * kMeasuredBuildAllowance + kSlack);
  EXPECT_LE(four_peak, one_peak + kSlack);
  EXPECT_LE(resident, base_resident + kSlack);
  EXPECT_TRUE(server.Stop());
}

// Costly thinks of about 32 MB each, posted one-way from one connection as fast as the bus
// takes them: what each job holds (its message, the decoded vectors, the network, the answer)
// stays within the documented peak, and every think the bus takes gets an answer ('thok' or a
// busy 'boko').
TEST(HostileLoadTest, CostlyThinksFromOneConnectionStayUnderThePeakFigure) {
  const struct {
    const char* what;
    std::vector<int32_t> layers;
    int32_t values;   // per vector sent
    int32_t vectors;  // per think
    int thinks;
  } kCases[] = {
      {"64 thinks of wide vectors with small answers", {2, 2, 1}, 4000, 1000, 64},
      {"32 thinks with answers as large as themselves", {400, 400, 1}, 400, 10000, 32},
      {"64 thinks on the largest network, answers as large as themselves", {1000, 999, 1}, 1000, 4000, 64},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    server_test::ServerProcess server;
    ASSERT_TRUE(server.Start());
    LoadPeer flooder(Signature("CostlyThinker"));
    LoadPeer login(Signature("CostlyLogin"));
    flooder.Start();
    login.Start();
    ASSERT_TRUE(RunUntil([&] { return flooder.Ready() && login.Ready(); }, kWaitMs));
    login.Send(LearnRequest(login.Signature(), {2, 2, 1}, server_test::EasyPatterns(2)));
    LearnParameters onePass;
    onePass.tolerance = 5.0;
    flooder.Send(LearnRequest(flooder.Signature(), c.layers,
                              server_test::EasyPatterns(c.layers.front(), 1), onePass));
    ASSERT_TRUE(RunUntil([&] { return flooder.Messages().size() == 1 && login.Messages().size() == 1; },
                         kWaitMs));
    ASSERT_EQ(flooder.Messages().front().what, protocol::MSG_LEARN_OK);
    ASSERT_EQ(login.Messages().front().what, protocol::MSG_LEARN_OK);

    const platform::Message think = ThinkRequest(
        flooder.Signature(), std::vector<Vector>(size_t(c.vectors), Vector(size_t(c.values), 0.5)));
    ASSERT_LE(platform::bus::FlattenToBytes(think).size(), server::kMaxRequestBytes);
    flooder.PostTimes(think, c.thinks);
    ASSERT_TRUE(RunUntil([&] { return flooder.PostsDone(); }, kWaitMs));
    // The bus daemon may refuse a post while the server's queue on it is full.
    const int posted = flooder.Posted();
    EXPECT_GT(posted, 0);
    ASSERT_TRUE(RunUntil([&] { return flooder.Messages().size() >= size_t(1 + posted); }, kWaitMs))
        << flooder.Messages().size() - 1 << " of " << posted << " thinks answered";
    const size_t answered = Count(flooder.Messages(), protocol::MSG_THINK_OK);
    const size_t peak = PeakMemory(server.Process().processId());
    std::printf("%s: %d taken by the bus, %zu answered 'thok', %zu 'boko'; cogitron peak "
                "memory (VmHWM): %zu MiB\n", c.what, posted, answered,
                flooder.Messages().size() - 1 - answered, peak >> 20);
    EXPECT_LT(peak, kPeakMemoryBytes * kMeasuredBuildAllowance) << "peak " << (peak >> 20) << " MiB";
    // Everything the flood held was given back: a login's think is served.
    login.Send(ThinkRequest(login.Signature(), {{0.5, 0.5}}));
    ASSERT_TRUE(RunUntil([&] { return login.Messages().size() == 2; }, kWaitMs));
    EXPECT_EQ(login.Messages().back().what, protocol::MSG_THINK_OK)
        << server_test::ErrorText(login.Messages().back());
    EXPECT_TRUE(server.Stop());
  }
}

}  // namespace
}  // namespace load_test

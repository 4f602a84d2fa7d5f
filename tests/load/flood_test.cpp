// The server under the two floods of a full bus connection, against the real server: one
// process floods it from 8 connections with thinks of 4000 vectors on a 1000-999-1 network
// (answers of 32 MB each), or 50 connections send requests of millions of empty items.
// Meanwhile a login's ordinary think from another program is acknowledged and answered, every
// acknowledged request of the flood gets exactly one answer, and the bus library logs no
// warning. The figures (the login's acknowledgement and answer times, the flood's answers) are
// printed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "../server/raw_delivery.h"
#include "../server/requests.h"
#include "server_harness.h"
#include "flood_connections.h"
#include "load_peer.h"
#include "platform/bus/bus_transport.h"
#include "protocol/protocol.h"
#include "server/job_bounds.h"

namespace load_test {
namespace {

using server_test::LearnParameters;
using server_test::LearnRequest;
using server_test::ThinkRequest;
using server_test::Vector;

constexpr int kWaitMs = 600000;

std::string Signature(const std::string& name) { return "application/x-vnd.Cogitron-Flood-" + name; }

// What a login's think met under a flood.
struct LoginFigures {
  int refused_sends = 0;  // sends the bus daemon refused (the server's queue full), sent again
  qint64 acknowledged_ms = -1;
  qint64 answered_ms = -1;
  int flood_thinks_answered_before = 0;
  int flood_thinks_answered_meanwhile = 0;  // between the login's send and its answer
  uint32_t answer = 0;
};

// The flood's counts, for a wait that failed.
std::string Said(const FloodConnections::Counts& counts) {
  return std::to_string(counts.sent) + " sent, " + std::to_string(counts.acknowledged) +
         " acknowledged, " + std::to_string(counts.refused) + " refused, " +
         std::to_string(counts.answers) + " answers";
}

// Every request of the flood acknowledged, and answered exactly once.
bool FloodAnswered(const FloodConnections& flood) {
  const FloodConnections::Counts counts = flood.Totals();
  return counts.acknowledged + counts.refused == counts.sent && counts.answers >= counts.acknowledged;
}

// Sends the login's ordinary think (after its learn: its second request) and waits for its
// acknowledgement and its answer, noting when they came. A send that the bus daemon refuses
// (the server's queue in the daemon is full) is sent again, as a client would, once the server
// has taken one more of the flood's requests, at most kLoginSends times in all.
constexpr int kLoginSends = 50;
LoginFigures ThinkOfALogin(LoadPeer& login, const FloodConnections& flood) {
  LoginFigures figures;
  QElapsedTimer clock;
  clock.start();
  const int answeredAtSend = flood.Totals().think_answers;
  const platform::Message think = ThinkRequest(login.Signature(), {Vector(17, 0.5)});
  login.Send(think);
  int takenAtRefusal = -1;
  const auto taken = [&flood] {
    const FloodConnections::Counts counts = flood.Totals();
    return counts.acknowledged + counts.refused + counts.answers;
  };
  RunUntil([&] {
    if (login.FailedSends() > figures.refused_sends) {
      figures.refused_sends = login.FailedSends();
      takenAtRefusal = taken();
    }
    const bool floodEnded = FloodAnswered(flood);
    if (takenAtRefusal >= 0 && (taken() > takenAtRefusal || floodEnded) &&
        figures.refused_sends < kLoginSends) {
      takenAtRefusal = -1;
      login.Send(think);
    }
    if (figures.acknowledged_ms < 0 && login.Replies().size() >= 2)
      figures.acknowledged_ms = clock.elapsed();
    return login.Messages().size() >= 2;
  }, kWaitMs);
  if (login.Messages().size() >= 2) {
    figures.answered_ms = clock.elapsed();
    figures.answer = login.Messages()[1].what;
  }
  figures.flood_thinks_answered_before = flood.Totals().think_answers;
  figures.flood_thinks_answered_meanwhile = figures.flood_thinks_answered_before - answeredAtSend;
  return figures;
}

void Print(const char* flood, const LoginFigures& login, const FloodConnections::Counts& counts) {
  std::printf("%s: login think refused by the bus daemon %d times, acknowledged after %lld ms, "
              "answered after %lld ms ('%s'), %d flood thinks answered before it, %d of them "
              "meanwhile\n",
              flood, login.refused_sends, (long long)login.acknowledged_ms, (long long)login.answered_ms,
              login.answer == protocol::MSG_THINK_OK ? "thok" : "not thok",
              login.flood_thinks_answered_before, login.flood_thinks_answered_meanwhile);
  std::printf("%s: %d sent, %d acknowledged, %d refused; %d answers (%d thok, %d boko), "
              "the last after %lld ms\n",
              flood, counts.sent, counts.acknowledged, counts.refused, counts.answers,
              counts.think_answers, counts.errors, (long long)counts.last_answer_ms);
}

void ExpectNoBusLibraryWarning(server_test::ServerProcess& server) {
  const std::string errors = server.StandardError();
  EXPECT_EQ(errors.find("QSocketNotifier"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("QDBus"), std::string::npos) << errors;
}

struct Peers {
  LoadPeer owner{Signature("Owner")};
  LoadPeer login{Signature("Login")};
};

// Starts both peers; the login learns its 17-8-1 network, the owner `ownerLayers`.
void Prepare(Peers& peers, const std::vector<int32_t>& ownerLayers) {
  peers.owner.Start();
  peers.login.Start();
  ASSERT_TRUE(RunUntil([&] { return peers.owner.Ready() && peers.login.Ready(); }, kWaitMs));
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  peers.owner.Send(LearnRequest(peers.owner.Signature(), ownerLayers,
                                server_test::EasyPatterns(ownerLayers.front(), 1), onePass));
  peers.login.Send(LearnRequest(peers.login.Signature(), {17, 8, 1}, server_test::EasyPatterns(17)));
  ASSERT_TRUE(RunUntil([&] {
    return peers.owner.Messages().size() == 1 && peers.login.Messages().size() == 1;
  }, kWaitMs));
  ASSERT_EQ(peers.owner.Messages().front().what, protocol::MSG_LEARN_OK);
  ASSERT_EQ(peers.login.Messages().front().what, protocol::MSG_LEARN_OK);
}

// Has each of the flood's connections post `each` one-way thinks of `vectors` vectors of
// `width` values on the owner's network, answered to that connection.
void SendThinks(FloodConnections& flood, int connections, int each, const std::string& owner,
                int vectors, int width) {
  for (int i = 0; i < connections; ++i) {
    const std::string client = flood.Signature(i);
    for (int n = 0; n < each; ++n) {
      flood.Send(i, [owner, client, vectors, width] {
        return platform::bus::FlattenToBytes(
            ThinkRequest(owner, std::vector<Vector>(size_t(vectors), Vector(size_t(width), 0.5)), client));
      });
    }
  }
}

TEST(FloodTest, ALoginIsServedWhileOneProcessSendsCostlyThinksFromEightConnections) {
  server_test::ServerProcess server;
  server.KeepStandardError();
  ASSERT_TRUE(server.Start());
  Peers peers;
  Prepare(peers, {1000, 999, 1});
  if (HasFatalFailure()) return;

  constexpr int kConnections = 8;
  constexpr int kThinksEach = 8;
  FloodConnections flood(Signature("Thinker"), kConnections);
  ASSERT_TRUE(flood.Open());
  SendThinks(flood, kConnections, kThinksEach, peers.owner.Signature(), 4000, 1000);
  // The login comes once the flood has begun to be taken (or refused by the bus daemon).
  ASSERT_TRUE(RunUntil([&] {
    const FloodConnections::Counts counts = flood.Totals();
    return counts.acknowledged + counts.refused >= kConnections;
  }, kWaitMs)) << Said(flood.Totals());
  const LoginFigures login = ThinkOfALogin(peers.login, flood);
  EXPECT_TRUE(RunUntil([&] { return FloodAnswered(flood); }, kWaitMs)) << Said(flood.Totals());
  const FloodConnections::Counts counts = flood.Totals();
  Print("costly thinks from 8 connections", login, counts);

  EXPECT_GE(login.acknowledged_ms, 0);
  EXPECT_EQ(login.answer, protocol::MSG_THINK_OK);
  // The flood's process runs at most its share of the slots: the login goes before most of it.
  EXPECT_LE(login.flood_thinks_answered_before, server::kMaxRunningJobsPerSender);
  EXPECT_EQ(counts.acknowledged + counts.refused, kConnections * kThinksEach);
  EXPECT_EQ(counts.answers, counts.acknowledged);
  ExpectNoBusLibraryWarning(server);
  EXPECT_TRUE(server.Stop());
}

TEST(FloodTest, ALoginIsServedWhileFiftyConnectionsSendRequestsOfMillionsOfEmptyItems) {
  server_test::ServerProcess server;
  server.KeepStandardError();
  ASSERT_TRUE(server.Start());
  Peers peers;
  Prepare(peers, {2, 2, 1});
  if (HasFatalFailure()) return;

  constexpr int kConnections = 50;
  constexpr int kRequestsEach = 2;
  // Nearly the largest request, with room for the owner field.
  const uint32_t items = uint32_t((server::kMaxRequestBytes - 1024) / 4);
  FloodConnections flood(Signature("Empty"), kConnections);
  ASSERT_TRUE(flood.Open());
  for (int i = 0; i < kConnections; ++i) {
    const std::string sender = flood.Signature(i);
    for (int n = 0; n < kRequestsEach; ++n) {
      flood.Send(i, [sender, items] {
        return server_test::EmptyItems(protocol::MSG_LEARN, items, sender);
      });
    }
  }
  // The login comes once the flood has begun to be taken (or refused by the bus daemon, whose
  // queue for the server holds only a few of these).
  ASSERT_TRUE(RunUntil([&] {
    const FloodConnections::Counts counts = flood.Totals();
    return counts.acknowledged + counts.refused >= kConnections / 5;
  }, kWaitMs)) << Said(flood.Totals());
  const LoginFigures login = ThinkOfALogin(peers.login, flood);
  EXPECT_TRUE(RunUntil([&] { return FloodAnswered(flood); }, kWaitMs)) << Said(flood.Totals());
  const FloodConnections::Counts counts = flood.Totals();
  Print("empty items from 50 connections", login, counts);
  EXPECT_GT(counts.acknowledged, 0);

  EXPECT_GE(login.acknowledged_ms, 0);
  EXPECT_EQ(login.answer, protocol::MSG_THINK_OK);
  EXPECT_EQ(counts.acknowledged + counts.refused, kConnections * kRequestsEach);
  EXPECT_EQ(counts.answers, counts.acknowledged);
  ExpectNoBusLibraryWarning(server);
  EXPECT_TRUE(server.Stop());
}

// One process may not take more thinking slots by opening more connections: its 4 connections
// run as one sender, and a login's think, coming while they have work queued, runs at once.
// The flood's thinks are costly and small (a wide hidden layer, short vectors), so that their
// answers travel as fast as the login's: with every slot taken by the process, the login's
// answer would come after one of them.
TEST(FloodTest, AProcessOfFourConnectionsRunsNoMoreThinksAtOnceThanOneSender) {
  server_test::ServerProcess server;
  ASSERT_TRUE(server.Start());
  Peers peers;
  // Each job holds its network (about 50 MB) in the budget: the process's running jobs fit.
  Prepare(peers, {10, 20000, 1});
  if (HasFatalFailure()) return;

  constexpr int kConnections = 4;
  constexpr int kThinksEach = 6;
  FloodConnections flood(Signature("Opener"), kConnections);
  ASSERT_TRUE(flood.Open());
  SendThinks(flood, kConnections, kThinksEach, peers.owner.Signature(), 500, 10);
  ASSERT_TRUE(RunUntil([&] {
    return flood.Totals().acknowledged == kConnections * kThinksEach;
  }, kWaitMs)) << Said(flood.Totals());
  const LoginFigures login = ThinkOfALogin(peers.login, flood);
  EXPECT_TRUE(RunUntil([&] { return FloodAnswered(flood); }, kWaitMs)) << Said(flood.Totals());
  const FloodConnections::Counts counts = flood.Totals();
  Print("thinks from 4 connections of one process", login, counts);

  EXPECT_EQ(login.answer, protocol::MSG_THINK_OK);
  // With every slot taken by the process, the login would wait for one of its thinks to end.
  EXPECT_EQ(login.flood_thinks_answered_meanwhile, 0);
  EXPECT_EQ(counts.think_answers, kConnections * kThinksEach);
  EXPECT_TRUE(server.Stop());
}

}  // namespace
}  // namespace load_test

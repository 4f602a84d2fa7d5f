// The real server under load on the private bus: hundreds of thinking requests from many
// client programs, tens of learning requests (many for one owner, some invalid, some that
// cannot converge within the job's bound) and garbage, all at once. Afterwards every request
// was acknowledged, every well-formed one answered exactly as expected, each owner keeps
// exactly its five newest networks with generations 0 to -4, every stored file reads back,
// and the server still answers, learns and ages.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../server/requests.h"
#include "server_harness.h"
#include "engine/cogitron_network.h"
#include "load_peer.h"
#include "platform/bus/bus_transport.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "store/store_listing.h"

namespace load_test {
namespace {

using server_test::ContradictoryPatterns;
using server_test::EasyPatterns;
using server_test::LearnRequest;
using server_test::ThinkRequest;
using server_test::Vector;

constexpr int kOwners = 4;
constexpr int kClients = 48;
constexpr int kThinksPerClient = 150;
constexpr int kVectorsPerThink = 3;
constexpr int kVectorLength = 24;  // longer than every input layer: cut to the network's
constexpr int kStoredGenerations = 5;
// Learning requests of the storm: the first owner gets many, the others a few.
constexpr int kHeavyOwnerLearns = 10;
constexpr int kOtherOwnerLearns = 2;
constexpr int kRawGarbageCalls = 60;
// What a whole phase of the load may take at most (sanitizer builds are slow).
constexpr int kLoadWaitMs = 480000;

std::string OwnerSignature(int j) {
  return "application/x-vnd.Cogitron-Load-Owner" + std::to_string(j);
}
std::string ClientSignature(int i) {
  return "application/x-vnd.Cogitron-Load-Client" + std::to_string(i);
}

// What an answer is, for comparing what arrived with what was expected.
std::string AnswerKey(const platform::Message& message) {
  if (message.what == protocol::MSG_ERROR) return "boko: " + protocol::ErrorText(message);
  if (message.what == protocol::MSG_LEARN_OK) return "leok";
  if (message.what == protocol::MSG_THINK_OK) return "thok";
  return "other: " + server_test::Code(message.what);
}

std::vector<Vector> ThinkVectors(int seed) {
  std::vector<Vector> vectors;
  for (int k = 0; k < kVectorsPerThink; ++k) {
    Vector vector(kVectorLength);
    for (int i = 0; i < kVectorLength; ++i) vector[size_t(i)] = double((seed + k + i) % 10) / 10;
    vectors.push_back(vector);
  }
  return vectors;
}

// A peer, the requests it was given and the answers they must bring.
struct Client {
  std::unique_ptr<LoadPeer> peer;
  std::map<std::string, int> expected;
  int ExpectedAnswers() const {
    int total = 0;
    for (const auto& [key, count] : expected) total += count;
    return total;
  }
  void Expect(const platform::Message& request, const std::string& answer) {
    peer->Send(request);
    ++expected[answer];
  }
  // A request that gets its acknowledgement and nothing else.
  void ExpectNoAnswer(const platform::Message& request) { peer->Send(request); }
};

class ServerLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start()) << "cogitron did not claim its name";
    for (int j = 0; j < kOwners; ++j) StartClient(&owners_, OwnerSignature(j));
    for (int i = 0; i < kClients; ++i) StartClient(&clients_, ClientSignature(i));
    ASSERT_TRUE(RunUntil([this] { return AllReady(); }, kLoadWaitMs)) << "the peers did not start";
  }
  void TearDown() override {
    owners_.clear();
    clients_.clear();
    EXPECT_TRUE(server_.Stop()) << "cogitron did not quit cleanly";
  }

  static void StartClient(std::vector<Client>* list, const std::string& signature) {
    list->push_back({std::make_unique<LoadPeer>(signature), {}});
    list->back().peer->Start();
  }
  bool AllReady() const {
    for (const auto* list : {&owners_, &clients_})
      for (const Client& client : *list)
        if (!client.peer->Ready() || !client.peer->Running()) return false;
    return true;
  }
  bool AllAnswered() const {
    for (const auto* list : {&owners_, &clients_})
      for (const Client& client : *list)
        if (!client.peer->AllReplied() ||
            int(client.peer->Messages().size()) < client.ExpectedAnswers())
          return false;
    return true;
  }

  // A learning request of owner `j` whose network is told apart by its input layer size:
  // the owner's n-th network learned has n + 1 inputs.
  platform::Message NextEasyLearn(int j) {
    const int inputs = ++learns_of_[j];
    return LearnRequest(OwnerSignature(j), {inputs, 3, 1}, EasyPatterns(inputs));
  }

  // Runs until every peer has its replies and answers, then checks each peer's.
  void ExpectEverythingAnswered() {
    ASSERT_TRUE(RunUntil([this] { return AllAnswered(); }, kLoadWaitMs))
        << "requests were left without their acknowledgement or answer";
    for (const auto* list : {&owners_, &clients_}) {
      for (const Client& client : *list) {
        const LoadPeer& peer = *client.peer;
        EXPECT_EQ(peer.FailedSends(), 0) << peer.Signature();
        for (const platform::Message& reply : peer.Replies()) {
          EXPECT_EQ(reply.what, protocol::MSG_ACK) << peer.Signature();
          EXPECT_TRUE(protocol::IsAcknowledged(reply)) << peer.Signature();
        }
        std::map<std::string, int> got;
        for (const platform::Message& answer : peer.Messages()) {
          ++got[AnswerKey(answer)];
          if (answer.what != protocol::MSG_THINK_OK) continue;
          const auto decoded = protocol::DecodeThinkAnswer(answer, kVectorsPerThink);
          EXPECT_TRUE(decoded.ok()) << peer.Signature() << ": " << decoded.status().message();
        }
        EXPECT_EQ(got, client.expected) << peer.Signature();
      }
    }
  }

  // The stored networks of owner `j`, generation 0 first; every one must read back.
  std::vector<store::ListedNetwork> StoredOf(int j) {
    auto listed = store::ListStore(server_.StoreDirectory(), OwnerSignature(j));
    EXPECT_TRUE(listed.ok()) << listed.status().message();
    if (!listed.ok()) return {};
    std::vector<store::ListedNetwork> stored = *listed;
    for (const store::ListedNetwork& network : stored) {
      Cogitron_Network read(network.path);
      EXPECT_EQ(read.Construction_Error(), "") << network.path;
      EXPECT_EQ(network.layers.size(), 3u) << network.path;
    }
    return stored;
  }

  // Owner `j` keeps exactly five networks, generations 0 to -4, newest first; their input
  // sizes, from generation 0 down.
  std::vector<int32_t> ExpectFiveNewest(int j) {
    const std::vector<store::ListedNetwork> stored = StoredOf(j);
    EXPECT_EQ(stored.size(), size_t(kStoredGenerations)) << OwnerSignature(j);
    std::vector<int32_t> sizes;
    for (size_t g = 0; g < stored.size(); ++g) {
      EXPECT_EQ(stored[g].generation, -int32_t(g)) << OwnerSignature(j);
      if (g > 0) {
        EXPECT_LE(stored[g].modifiedNanoseconds, stored[g - 1].modifiedNanoseconds);
      }
      sizes.push_back(stored[g].layers.empty() ? -1 : stored[g].layers.front());
    }
    return sizes;
  }

  server_test::ServerProcess server_;
  std::vector<Client> owners_;
  std::vector<Client> clients_;
  std::map<int, int> learns_of_;
};

// Bus calls to the server's delivery method that carry no message it can read, or the wrong
// arguments: each must end with an error answer.
class RawGarbage {
 public:
  void Send(int count) {
    std::mt19937 random(12);
    const QString server = *platform::bus::BusName(protocol::COGITRON_SIG);
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (int n = 0; n < count; ++n) {
      QDBusMessage call = QDBusMessage::createMethodCall(
          server, QLatin1String(platform::bus::kObjectPath),
          QLatin1String(platform::bus::kInterface), QLatin1String(platform::bus::kDeliverMethod));
      QByteArray bytes(qsizetype(random() % 300), Qt::Uninitialized);
      for (char& byte : bytes) byte = char(random());
      // Some start like a message and break off; some are not even bytes.
      if (n % 3 == 1) bytes.prepend("CGMS\x01\x00\x00\x00less", 12);
      if (n % 7 == 3) {
        call << QString("not a message");
      } else {
        call << bytes;
      }
      if (n % 5 == 4) {
        bus.send(call);  // one-way: nothing comes back
        continue;
      }
      auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000));
      ++waiting_;
      QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this](QDBusPendingCallWatcher* done) {
        if (done->isError()) ++errors_;
        ++finished_;
        done->deleteLater();
      });
    }
  }
  bool Finished() const { return finished_ == waiting_; }
  int Errors() const { return errors_; }
  int Waiting() const { return waiting_; }

 private:
  int waiting_ = 0;
  int finished_ = 0;
  int errors_ = 0;
};

TEST_F(ServerLoadTest, EveryRequestIsAnsweredAndEveryOwnerKeepsItsFiveNewest) {
  // Every owner starts with five networks, so that every generation is there throughout.
  // They are all sent at once and train side by side, so an owner's networks enter the store
  // in the order their training ends, not in the order they were asked for: a network that
  // is entered later is newer. What the store holds afterwards is that order.
  for (int n = 0; n < kStoredGenerations; ++n)
    for (int j = 0; j < kOwners; ++j) owners_[size_t(j)].Expect(NextEasyLearn(j), "leok");
  ExpectEverythingAnswered();
  if (HasFailure()) return;
  std::map<int, std::vector<int32_t>> seeded;  // input sizes by owner, generation 0 first
  for (int j = 0; j < kOwners; ++j) {
    seeded[j] = ExpectFiveNewest(j);
    std::vector<int32_t> sizes = seeded[j];
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2, 3, 4, 5})) << OwnerSignature(j);
  }
  if (HasFailure()) return;
  const std::string notFound = [this] {
    Client& probe = clients_.front();
    probe.peer->Send(ThinkRequest(OwnerSignature(0), ThinkVectors(0), probe.peer->Signature(), 1));
    RunUntil([&probe] { return !probe.peer->Messages().empty(); }, kLoadWaitMs);
    const std::string key = probe.peer->Messages().empty() ? "none" : AnswerKey(probe.peer->Messages().back());
    ++probe.expected[key];
    return key;
  }();
  ASSERT_EQ(notFound.rfind("boko: ", 0), 0u) << notFound;

  // The storm. Learning requests first, so that training runs while the thinking comes in.
  std::map<int, std::set<int32_t>> learnedInStorm;
  for (int j = 0; j < kOwners; ++j) {
    Client& owner = owners_[size_t(j)];
    const std::string signature = OwnerSignature(j);
    const int learns = j == 0 ? kHeavyOwnerLearns : kOtherOwnerLearns;
    for (int n = 0; n < learns; ++n) {
      owner.Expect(NextEasyLearn(j), "leok");
      learnedInStorm[j].insert(learns_of_[j]);
      if (n % 4 == 1) {
        // Cannot converge: trains until the job's bound.
        owner.Expect(LearnRequest(signature, {17, 8, 1}, ContradictoryPatterns(17, 50)),
                     std::string("boko: ") + protocol::ERR_NOT_CONVERGED);
      }
    }
    platform::Message noTolerance = LearnRequest(signature, {2, 2, 1}, EasyPatterns(2));
    noTolerance.RemoveField(protocol::FIELD_TOLERANCE);
    owner.Expect(noTolerance, std::string("boko: ") + protocol::ERR_TOLERANCE);
    owner.Expect(LearnRequest(signature, {3}, EasyPatterns(3)),
                 std::string("boko: ") + protocol::ERR_TOO_FEW_LAYERS);
    owner.Expect(LearnRequest(signature, {5, 2, 1}, EasyPatterns(2)),
                 std::string("boko: ") + protocol::ERR_VECTOR_TOO_SHORT);
    owner.Expect(ThinkRequest(signature, ThinkVectors(j)), "thok");
  }
  RawGarbage raw;
  raw.Send(kRawGarbageCalls);
  std::mt19937 random(7);
  for (int i = 0; i < kClients; ++i) {
    Client& client = clients_[size_t(i)];
    const std::string self = client.peer->Signature();
    for (int t = 0; t < kThinksPerClient; ++t) {
      const std::string owner = OwnerSignature((i + t) % kOwners);
      if (t % 10 == 9) {
        client.Expect(ThinkRequest(owner, ThinkVectors(t), self, 1), notFound);
      } else {
        client.Expect(ThinkRequest(owner, ThinkVectors(t), self, -(t % kStoredGenerations)), "thok");
      }
    }
    // Requests that act for a program other than the sender, or name nobody: acknowledged,
    // never answered.
    client.ExpectNoAnswer(LearnRequest(OwnerSignature(i % kOwners), {2, 2, 1}, EasyPatterns(2)));
    client.ExpectNoAnswer(
        ThinkRequest(OwnerSignature(0), ThinkVectors(i), ClientSignature((i + 1) % kClients)));
    platform::Message nameless(protocol::MSG_THINK);
    server_test::AddVector(nameless, protocol::FIELD_INPUT_VALUES, Vector(3, 0.5));
    client.ExpectNoAnswer(nameless);
    // A code with its top bit set is no four-character code, so none the server knows.
    platform::Message garbage(static_cast<uint32_t>(random() | 0x80000000u));
    garbage.AddInt32(protocol::FIELD_SIGNATURE_APP, int32_t(random()));
    garbage.AddString("junk", std::string(size_t(random() % 64), char('a' + i % 26)));
    client.ExpectNoAnswer(garbage);
  }

  ExpectEverythingAnswered();
  ASSERT_TRUE(RunUntil([&raw] { return raw.Finished(); }, kLoadWaitMs));
  EXPECT_EQ(raw.Errors(), raw.Waiting()) << "a garbage call was not refused";

  // The store: nothing but the owners' tagged networks, five each, newest first.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(server_.StoreDirectory()))
    ++files;
  EXPECT_EQ(files, size_t(kOwners * kStoredGenerations)) << "untagged or extra files are left";
  std::vector<int32_t> heavy = ExpectFiveNewest(0);
  for (int32_t size : heavy) EXPECT_TRUE(learnedInStorm[0].count(size)) << size;
  EXPECT_EQ(std::set<int32_t>(heavy.begin(), heavy.end()).size(), heavy.size());
  for (int j = 1; j < kOwners; ++j) {
    // Two networks of the storm, in the order they entered, then the three newest from
    // before it, in the order they had.
    const std::vector<int32_t> sizes = ExpectFiveNewest(j);
    if (sizes.size() != size_t(kStoredGenerations)) continue;
    EXPECT_EQ(std::set<int32_t>(sizes.begin(), sizes.begin() + 2), learnedInStorm[j])
        << OwnerSignature(j);
    EXPECT_EQ(std::vector<int32_t>(sizes.begin() + 2, sizes.end()),
              std::vector<int32_t>(seeded[j].begin(), seeded[j].begin() + 3))
        << OwnerSignature(j);
  }

  // The server still answers, learns and ages: the heavy owner's next network becomes
  // generation 0, the others move down one, the oldest is gone.
  Client& heavyOwner = owners_.front();
  heavyOwner.Expect(NextEasyLearn(0), "leok");
  heavyOwner.Expect(ThinkRequest(OwnerSignature(0), ThinkVectors(1)), "thok");
  ExpectEverythingAnswered();
  std::vector<int32_t> aged = ExpectFiveNewest(0);
  std::vector<int32_t> expectedAged = {learns_of_[0]};
  expectedAged.insert(expectedAged.end(), heavy.begin(), heavy.end() - 1);
  EXPECT_EQ(aged, expectedAged);
  EXPECT_EQ(server_.Process().state(), QProcess::Running);
}

}  // namespace
}  // namespace load_test

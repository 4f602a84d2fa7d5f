// The real server killed (SIGKILL) at random points of a stream of learns, round after round:
// after every restart each owner has generations 0, -1, ... without duplicates or gaps, at most
// five, never fewer than it was told were stored, every file reads back as a network, and no
// untagged network file is left behind.
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "server_fixture.h"
#include "tests/store/stored_generation.h"

namespace server_test {
namespace {

constexpr int kRounds = 40;
constexpr int kLearnsPerOwnerAndRound = 3;

class CrashTest : public ServerTest {
 protected:
  // Waits for the answer to a thinking request, counting the 'leok' that arrive before it:
  // once it is there, the server has finished its start-up repair.
  void WaitUntilServing(Peer& peer, int* learned) {
    ExpectAcknowledged(peer, ThinkRequest(peer.Signature(), {Vector(9, 0.5)}));
    for (;;) {
      std::optional<platform::Message> message = peer.NextMessage();
      ASSERT_TRUE(message) << "no answer to the thinking request";
      if (message->what == protocol::MSG_LEARN_OK) ++*learned;
      if (message->what == protocol::MSG_THINK_OK || message->what == protocol::MSG_ERROR) return;
    }
  }

  // Checks the store as the last start left it.
  void ExpectStoreRight(const std::map<std::string, int>& learned) {
    std::map<std::string, std::vector<int32_t>> generations;
    for (const std::string& file : NetworkFiles()) {
      std::optional<int32_t> generation = StoredGeneration(file);
      ASSERT_TRUE(generation) << "untagged file left: " << file;
      std::string owner;
      ASSERT_TRUE(OwnerOf(file, &owner)) << file;
      generations[owner].push_back(*generation);
      EXPECT_TRUE(Cogitron_Network(file).Construction_Error().empty()) << file;
    }
    for (const auto& [owner, told] : learned) {
      std::vector<int32_t> found = generations[owner];
      std::sort(found.rbegin(), found.rend());
      const size_t kept = found.size();
      EXPECT_GE(kept, std::min<size_t>(5, size_t(told))) << owner;
      EXPECT_LE(kept, 5u) << owner;
      for (size_t i = 0; i < kept; ++i) EXPECT_EQ(found[i], -int32_t(i)) << owner;
    }
  }

  static bool OwnerOf(const std::string& path, std::string* owner) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[256] = {};
    const ssize_t got = platform::fs_read_attr(fd, store::ATTR_SIGN_APP,
                                               store::ATTR_SIGN_APP_TYPE, 0, text, sizeof text);
    ::close(fd);
    if (got <= 0) return false;
    *owner = std::string(text, size_t(got) - 1);
    return true;
  }
};

TEST_F(CrashTest, AServerKilledWhileLearningLeavesARightStoreAfterEveryRestart) {
  std::mt19937 random(20240501);
  std::vector<Peer*> owners = {&StartPeer(kOwnerA), &StartPeer(kOwnerB)};
  std::map<std::string, int> learned = {{kOwnerA, 0}, {kOwnerB, 0}};

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round > 0) {
      ASSERT_TRUE(server_.Start());
    }
    for (Peer* owner : owners) WaitUntilServing(*owner, &learned[owner->Signature()]);
    ExpectStoreRight(learned);

    // Learns of varying size and length, from both owners at once.
    for (int n = 0; n < kLearnsPerOwnerAndRound; ++n) {
      for (Peer* owner : owners) {
        const int inputs = 2 + int(random() % 7);
        const int patterns = 2 + int(random() % 30);
        ASSERT_EQ(owner->Post(LearnRequest(owner->Signature(), {inputs, 3, 1},
                                           EasyPatterns(inputs, patterns))),
                  platform::B_OK);
      }
    }
    // The kill comes after a random number of the first owner's answers.
    const int waitFor = int(random() % (kLearnsPerOwnerAndRound + 1));
    for (int answers = 0; answers < waitFor; ++answers) {
      std::optional<platform::Message> answer = owners[0]->NextMessage();
      ASSERT_TRUE(answer) << "no answer to a learn";
      if (answer->what == protocol::MSG_LEARN_OK) ++learned[kOwnerA];
    }
    server_.Kill();
  }
  ASSERT_TRUE(server_.Start());
  for (Peer* owner : owners) WaitUntilServing(*owner, &learned[owner->Signature()]);
  ExpectStoreRight(learned);
}

}  // namespace
}  // namespace server_test

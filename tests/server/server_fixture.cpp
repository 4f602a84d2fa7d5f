/*
 * Gives each test a running server with its own store, and peers that talk to it. A request goes
 * out through a peer, its acknowledgement is checked first, and only then is the real answer
 * awaited. The remaining helpers look at the server's work from outside, by reading the network
 * files in its store directory.
 */
#include "server_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/storage.h"
#include "protocol/protocol.h"
#include "tests/store/stored_generation.h"

namespace server_test {

void ServerTest::SetUp() { ASSERT_TRUE(server_.Start()) << "cogitron did not claim its name"; }

void ServerTest::TearDown() {
  // The peers go first, while the server is still running.
  peers_.clear();
  EXPECT_TRUE(server_.Stop()) << "cogitron did not quit cleanly";
}

Peer& ServerTest::StartPeer(const std::string& signature) {
  peers_.push_back(std::make_unique<Peer>(signature));
  EXPECT_TRUE(peers_.back()->Start()) << "peer " << signature << " did not start";
  // The vector holds pointers, so this reference stays valid when later peers make it grow.
  return *peers_.back();
}

void ServerTest::ExpectAcknowledged(Peer& peer, const platform::Message& request) {
  std::optional<platform::Message> reply = peer.Send(request);
  // ASSERT leaves only this function; Ask still goes on to wait for an answer.
  ASSERT_TRUE(reply.has_value()) << "no reply";
  EXPECT_EQ(reply->what, protocol::MSG_ACK) << Code(reply->what);
  std::string getIt;
  EXPECT_EQ(reply->FindString(protocol::FIELD_GET_IT, &getIt), platform::B_OK);
  EXPECT_EQ(getIt, protocol::TEXT_GET_IT);
  EXPECT_EQ(reply->CountFields(), 1);
}

platform::Message ServerTest::Ask(Peer& peer, const platform::Message& request) {
  ExpectAcknowledged(peer, request);
  std::optional<platform::Message> answer = peer.NextMessage();
  EXPECT_TRUE(answer.has_value()) << "no answer";
  return answer ? *answer : platform::Message();
}

std::vector<std::string> ServerTest::NetworkFiles() const {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(server_.StoreDirectory(), error)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<int32_t> ServerTest::Generation(const std::string& path) {
  return StoredGeneration(path);
}

int32_t ServerTest::InputSize(const std::string& path) {
  // Line 1: the network's identifier, line 2: the layer count, line 3: the input layer size.
  std::ifstream file(path);
  int64_t identifier = 0;
  int32_t layers = 0;
  // Stays -1 when the file cannot be opened, as reading from a failed stream leaves the variable
  // alone.
  int32_t inputs = -1;
  file >> identifier >> layers >> inputs;
  return inputs;
}

}  // namespace server_test

// Requests whose signature is no well-formed application signature: refused before the sender
// check, even from a peer that owns the bus name of that signature.
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "server_fixture.h"

namespace server_test {
namespace {

TEST_F(ServerTest, MalformedSignaturesAreRefusedEvenFromTheOwnerOfTheirBusName) {
  const std::string owner_signature = kOwnerA;
  const struct {
    const char* what;
    std::string signature;
  } kRefused[] = {
      {"the owner and a NUL", owner_signature + std::string(1, '\0')},
      {"the owner, a NUL and more", owner_signature + std::string("\0x", 2)},
      {"a new line", owner_signature + "\n"},
      {"a terminal escape", owner_signature + "\x1b[2J"},
      {"a DEL", owner_signature + "\x7f"},
      {"a space", "application/x-vnd.Cogitron Test"},
      {"a second slash", "application/x-vnd/Cogitron-Test"},
      {"a byte beyond ASCII", "application/x-vnd.Cogitr\xC3\xB3n-Test"},
      {"no subtype", "application/"},
      {"another type", "text/x-vnd.Cogitron-Test"},
      {"no type", "x-vnd.Cogitron-Test-Owner"},
  };

  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);

  // Each impostor learns a network of three inputs for itself and asks to think with it.
  std::vector<Peer*> impostors;
  for (const auto& refused : kRefused) {
    SCOPED_TRACE(refused.what);
    Peer& impostor = StartPeer(refused.signature);
    impostors.push_back(&impostor);
    ExpectAcknowledged(impostor, LearnRequest(refused.signature, {3, 2, 1}, EasyPatterns(3)));
    ExpectAcknowledged(impostor, ThinkRequest(refused.signature, {Vector(3, 0.5)}));
    ExpectAcknowledged(impostor, ThinkRequest(kOwnerA, {Vector(3, 0.5)}, refused.signature));
  }

  // The owner still thinks with its own network, the only one in the store.
  platform::Message answer = Ask(owner, ThinkRequest(kOwnerA, {Vector(3, 0.5)}));
  ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
  EXPECT_EQ(Int32(answer, protocol::FIELD_INPUT_NEURONS), 2);
  const std::vector<std::string> files = NetworkFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(InputSize(files[0]), 2);
  for (size_t i = 0; i < impostors.size(); ++i) {
    EXPECT_EQ(impostors[i]->PendingMessages(), 0u) << kRefused[i].what;
  }
}

}  // namespace
}  // namespace server_test

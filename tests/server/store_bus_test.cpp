// The store as clients see it through the real server: generations, owners kept apart, and
// requests that name an application other than their sender.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/storage.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "server_fixture.h"

namespace server_test {
namespace {

// Puts a network file of `owner` with generation 0 and identifier `id` into the store, as
// another program sharing the attributes might; gives its path.
std::string PlaceForeignNetwork(const std::string& directory, const char* owner, int64_t id) {
  const std::string path = directory + "/foreign";
  { std::ofstream(path) << "not one of the server's networks\n"; }
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const int32_t generation = 0;
  platform::fs_write_attr(fd, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE, 0,
                          &generation, sizeof generation);
  platform::fs_write_attr(fd, store::ATTR_SIGN_APP, store::ATTR_SIGN_APP_TYPE, 0, owner,
                          std::strlen(owner) + 1);
  platform::fs_write_attr(fd, store::ATTR_ID, store::ATTR_ID_TYPE, 0, &id, sizeof id);
  ::close(fd);
  return path;
}

TEST_F(ServerTest, SixLearnsKeepFiveGenerationsAndLeaveOtherOwnersAlone) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& other = StartPeer(kOwnerB);
  Peer& otherCase = StartPeer(kOwnerACase);
  // Tagged like a current network of the owner, but with identifier 1: never found, aged or
  // removed.
  const std::string foreign = PlaceForeignNetwork(server_.StoreDirectory(), kOwnerA, 1);
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {Vector(8, 0.5)}))),
            protocol::ERR_ENTRY_NOT_FOUND);
  // Each network is known by its input layer size.
  ASSERT_EQ(Ask(other, LearnRequest(kOwnerB, {7, 2, 1}, EasyPatterns(7))).what,
            protocol::MSG_LEARN_OK);
  ASSERT_EQ(Ask(otherCase, LearnRequest(kOwnerACase, {8, 2, 1}, EasyPatterns(8))).what,
            protocol::MSG_LEARN_OK);
  for (int32_t inputs = 1; inputs <= 6; ++inputs) {
    platform::Message answer =
        Ask(owner, LearnRequest(kOwnerA, {inputs, 2, 1}, EasyPatterns(inputs)));
    ASSERT_EQ(answer.what, protocol::MSG_LEARN_OK) << inputs << " " << ErrorText(answer);
  }

  std::map<int32_t, std::optional<int32_t>> generationByInputs;
  for (const std::string& file : NetworkFiles()) {
    if (file != foreign) generationByInputs[InputSize(file)] = Generation(file);
  }
  std::map<int32_t, std::optional<int32_t>> expected = {
      {2, -4}, {3, -3}, {4, -2}, {5, -1}, {6, 0}, {7, 0}, {8, 0}};
  EXPECT_EQ(generationByInputs, expected);
  EXPECT_EQ(Generation(foreign), 0);

  struct Case {
    Peer* asker;
    const char* owner;
    int32_t generation;
    int32_t inputs;
  };
  for (Case c : {Case{&owner, kOwnerA, 0, 6}, Case{&owner, kOwnerA, -4, 2},
                 Case{&other, kOwnerB, 0, 7}, Case{&otherCase, kOwnerACase, 0, 8}}) {
    SCOPED_TRACE(std::string(c.owner) + " " + std::to_string(c.generation));
    platform::Message answer =
        Ask(*c.asker, ThinkRequest(c.owner, {Vector(8, 0.5)}, std::nullopt, c.generation));
    ASSERT_EQ(answer.what, protocol::MSG_THINK_OK) << ErrorText(answer);
    EXPECT_EQ(Int32(answer, protocol::FIELD_INPUT_NEURONS), c.inputs);
  }
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {Vector(8, 0.5)}, std::nullopt, -5))),
            protocol::ERR_ENTRY_NOT_FOUND);
}

TEST_F(ServerTest, RequestsForAnotherApplicationThanTheSenderAreIgnored) {
  Peer& owner = StartPeer(kOwnerA);
  Peer& intruder = StartPeer(kOwnerB);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);

  // A learning request naming another owner, a thinking request naming another receiver,
  // and requests naming nobody: each is acknowledged, then nothing happens.
  LearnParameters onePass;
  onePass.tolerance = 5.0;
  ExpectAcknowledged(intruder, LearnRequest(kOwnerA, {3, 2, 1}, EasyPatterns(3), onePass));
  ExpectAcknowledged(intruder, ThinkRequest(kOwnerA, {{0.25, 0.25}}, kOwnerA));
  ExpectAcknowledged(intruder, ThinkRequest(kOwnerA, {{0.25, 0.25}}));
  platform::Message anonymous = LearnRequest(kOwnerB, {3, 2, 1}, EasyPatterns(3), onePass);
  anonymous.RemoveField(protocol::FIELD_SIGNATURE_APP);
  ExpectAcknowledged(intruder, anonymous);
  // A signature of another type than a string names nobody either.
  platform::Message numbered = anonymous;
  numbered.AddInt32(protocol::FIELD_SIGNATURE_APP, 1);
  ExpectAcknowledged(intruder, numbered);
  platform::Message anonymousThink = ThinkRequest(kOwnerB, {{0.25, 0.25}}, kOwnerB);
  anonymousThink.RemoveField(protocol::FIELD_SIGNATURE_APP);
  ExpectAcknowledged(intruder, anonymousThink);

  // The intruder's own request is answered: the server has handled the ones before it.
  EXPECT_EQ(ErrorText(Ask(intruder, ThinkRequest(kOwnerB, {{0.5, 0.5}}))),
            protocol::ERR_ENTRY_NOT_FOUND);
  platform::Message own = Ask(owner, ThinkRequest(kOwnerA, {{0.75, 0.75}}));
  ASSERT_EQ(own.what, protocol::MSG_THINK_OK) << ErrorText(own);
  EXPECT_EQ(Doubles(own, protocol::FIELD_YOU_SEND), (Vector{0.75, 0.75}));
  EXPECT_EQ(Int32(own, protocol::FIELD_INPUT_NEURONS), 2);

  EXPECT_EQ(owner.PendingMessages(), 0u);
  EXPECT_EQ(intruder.PendingMessages(), 0u);
  std::vector<std::string> files = NetworkFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(InputSize(files[0]), 2);
  EXPECT_EQ(Generation(files[0]), 0);
}

TEST_F(ServerTest, AStoreDirectoryDeletedWhileServingIsMadeAgainByTheNextJob) {
  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))).what,
            protocol::MSG_LEARN_OK);
  std::filesystem::remove_all(server_.StoreDirectory());
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}))),
            protocol::ERR_ENTRY_NOT_FOUND);
  platform::Message learned = Ask(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2)));
  EXPECT_EQ(learned.what, protocol::MSG_LEARN_OK) << ErrorText(learned);
  platform::Message thought = Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}));
  EXPECT_EQ(thought.what, protocol::MSG_THINK_OK) << ErrorText(thought);
  EXPECT_EQ(NetworkFiles().size(), 1u);
}

}  // namespace
}  // namespace server_test

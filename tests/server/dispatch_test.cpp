// Dispatch: acknowledgements, jobs running side by side, requests without a reply wanted,
// single instance and start by name.
#include <QDir>
#include <filesystem>
#include <fstream>

#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "server_fixture.h"

namespace server_test {
namespace {

TEST_F(ServerTest, ASecondRequestIsServedWhileTheFirstStillTrains) {
  Peer& owner = StartPeer(kOwnerA);
  // Contradictory patterns train until the pass limit; the easy request overtakes them.
  LearnParameters slow;
  slow.tolerance = 0.01;
  // Both requests are acknowledged before an answer is read, so the server holds the two together
  // and the easy one can overtake.
  ExpectAcknowledged(owner, LearnRequest(kOwnerA, {2, 2, 1}, ContradictoryPatterns(2, 10), slow));
  ExpectAcknowledged(owner, LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2)));

  // Answers come out of the owner's queue in order of arrival. The learn posted second must be
  // first here; if jobs ran one after the other, the not-converged error would lead.
  std::optional<platform::Message> first = owner.NextMessage();
  std::optional<platform::Message> second = owner.NextMessage();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->what, protocol::MSG_LEARN_OK) << ErrorText(*first);
  EXPECT_EQ(ErrorText(*second), protocol::ERR_NOT_CONVERGED);
  // The one file is the easy request's network: a learn that does not converge stores nothing.
  EXPECT_EQ(NetworkFiles().size(), 1u);
}

TEST_F(ServerTest, AServerAskedToQuitWhileAJobTrainsEndsAtOnceAndCleanly) {
  Peer& owner = StartPeer(kOwnerA);
  // Patterns that are never met: the job would train for its whole pass limit.
  LearnParameters slow;
  slow.tolerance = 0.0;
  // The acknowledgement shows that the server has the request, so Stop meets a job in hand and not
  // an idle server.
  ExpectAcknowledged(owner, LearnRequest(kOwnerA, {2, 8, 1}, ContradictoryPatterns(2, 500), slow));
  EXPECT_TRUE(server_.Stop());
  // The abandoned job leaves no trace: no network stored, and no late answer in the owner's queue.
  EXPECT_TRUE(NetworkFiles().empty());
  EXPECT_EQ(owner.PendingMessages(), 0u);
}

TEST_F(ServerTest, ARequestSentWithoutWaitingStillRuns) {
  Peer& owner = StartPeer(kOwnerA);
  // Post reports delivery only; the outcome of the learn arrives later as a message of its own.
  // The think must wait for it, since it needs the stored network.
  EXPECT_EQ(owner.Post(LearnRequest(kOwnerA, {2, 2, 1}, EasyPatterns(2))), platform::B_OK);
  std::optional<platform::Message> answer = owner.NextMessage();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->what, protocol::MSG_LEARN_OK) << ErrorText(*answer);
  EXPECT_EQ(owner.Post(ThinkRequest(kOwnerA, {{0.5, 0.5}})), platform::B_OK);
  answer = owner.NextMessage();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->what, protocol::MSG_THINK_OK) << ErrorText(*answer);
}

TEST_F(ServerTest, AnyOtherCodeIsAcknowledgedAndOtherwiseIgnored) {
  Peer& owner = StartPeer(kOwnerA);
  platform::Message other(platform::FourCC("abcd"));
  other.AddString(protocol::FIELD_SIGNATURE_APP, kOwnerA);
  ExpectAcknowledged(owner, other);
  // This owner has learned nothing, so "entry not found" is the proper answer of a server that
  // still works.
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}))),
            protocol::ERR_ENTRY_NOT_FOUND);
  // Ask has taken the think's answer, so a message left here could only be a reply to the unknown
  // code.
  EXPECT_EQ(owner.PendingMessages(), 0u);
}

TEST_F(ServerTest, ASecondInstanceQuitsWithoutCreatingItsStore) {
  ServerProcess second;
  EXPECT_TRUE(second.RunToEnd());
  // Each ServerProcess has its own store directory, so the two checks look at different paths.
  EXPECT_FALSE(std::filesystem::exists(second.StoreDirectory()));
  EXPECT_TRUE(std::filesystem::exists(server_.StoreDirectory()));
  // The first instance still serves.
  Peer& owner = StartPeer(kOwnerA);
  EXPECT_EQ(ErrorText(Ask(owner, ThinkRequest(kOwnerA, {{0.5, 0.5}}))),
            protocol::ERR_ENTRY_NOT_FOUND);
}

TEST(ServerStartUp, AStoreThatCannotBeMadeEndsTheServerWithAReasonAndAnExitCode) {
  // With another server still on the bus, this one would quit as a second instance and the store's
  // error would not show.
  ASSERT_TRUE(WaitUntilServerGone());
  ServerProcess server;
  // A file where the store directory belongs.
  { std::ofstream(server.StoreDirectory()) << "not a directory\n"; }
  std::string errors;
  EXPECT_NE(server.RunToEndCapturingErrors(&errors), 0);
  EXPECT_NE(errors.find("cannot prepare its network store"), std::string::npos) << errors;
  EXPECT_NE(errors.find(server.StoreDirectory()), std::string::npos) << errors;
  // The file in the way must survive: the server may not replace it with a directory.
  EXPECT_TRUE(std::filesystem::is_regular_file(server.StoreDirectory()));
}

TEST(ServerActivation, TheServerIsStartedByName) {
  ASSERT_TRUE(WaitUntilServerGone());
  EXPECT_EQ(platform::roster::Launch(protocol::COGITRON_SIG), platform::B_OK);
  // Counted without waiting: the server must be in the roster by the time Launch returns.
  EXPECT_EQ(platform::roster::GetAppList(protocol::COGITRON_SIG).size(), 1u);
  EXPECT_EQ(platform::roster::Launch(protocol::COGITRON_SIG), platform::B_ALREADY_RUNNING);
  // No ServerProcess owns this server, so the test has to end it, or it would still be running
  // when the next test starts.
  platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
  EXPECT_TRUE(WaitUntilServerGone());
}

}  // namespace
}  // namespace server_test

// Starting programs by signature, listing them, and single launch, with real processes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <string>
#include <vector>

#include "peer_codes.h"
#include "peer_process.h"
#include "platform/core/bus_name.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"

namespace bus_test {
namespace {

using platform::B_ALREADY_RUNNING;
using platform::B_OK;
using platform::Message;
using platform::Messenger;
using platform::StatusName;
using platform::team_id;

// Ends a program that Launch started (its output is not ours to read): asks it to quit,
// then waits for its name to go and its process to end.
void QuitLaunched(const std::string& signature) {
  const std::vector<team_id> teams = platform::roster::GetAppList(signature);
  ASSERT_EQ(teams.size(), 1u);
  // Asked before the quit request, because the bus can no longer map the name to a process once
  // the connection has closed.
  const unsigned pid = ProcessIdOf(teams.front());
  ASSERT_EQ(Messenger(signature).SendMessage(platform::B_QUIT_REQUESTED), B_OK);
  EXPECT_TRUE(WaitForOwner(signature, false, 10s));
  if (pid != 0) {
    EXPECT_TRUE(WaitForProcessEnd(pid, 10s));
  }
}

// The launched program answers a waiting request.
void ExpectAnswers(const std::string& signature) {
  // A reply takes a round trip through the program's handler, which shows more than the presence
  // of its name on the bus.
  Message reply;
  EXPECT_EQ(Messenger(signature).SendMessage(Message(kEcho), &reply), B_OK);
  EXPECT_EQ(reply.what, kReply);
}

// The code that the tests hand to LaunchAsync and WatchName, and under which the notices must come
// back.
constexpr uint32_t kNotice = platform::FourCC("Tntc");

// A looper of the test that keeps every message it gets.
class Inbox : public platform::Looper {
 public:
  // Stores a copy, so the test can still look at the message after the handler has returned.
  void MessageReceived(Message& message) override { messages.push_back(message); }
  // Runs the event loop until `count` messages are in, or 30 s have passed.
  bool WaitFor(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // `count` is the total since `messages` was last cleared, not the number of further messages.
    // Messages arrive only while events are processed, so the test has to run the loop itself.
    while (messages.size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  std::vector<Message> messages;
};

std::string StringField(const Message& message, const char* name) {
  // Keeps a missing field apart from an empty one; several tests expect an empty string as the
  // real value.
  std::string value = "<missing>";
  message.FindString(name, &value);
  return value;
}

int32_t StatusField(const Message& message) {
  int32_t status = 1;
  message.FindInt32(platform::roster::kLaunchStatusField, &status);
  return status;
}

TEST(RosterTest, LaunchOfASignatureNobodyProvidesFails) {
  // The exact error is left open. It must only be a failure, and not the one that claims a running
  // program.
  const platform::status_t status = platform::roster::Launch(kNobody);
  EXPECT_NE(status, B_OK) << StatusName(status);
  EXPECT_NE(status, B_ALREADY_RUNNING) << StatusName(status);
  EXPECT_TRUE(platform::roster::GetAppList(kNobody).empty());
}

TEST(RosterTest, LaunchOfAProgramMissingBesideTheExecutableFails) {
  constexpr const char* kMissing = "application/x-vnd.Halvane_BusTestMissing";
  // The signature is registered, so the failure below comes from the file that is not there and
  // not from an unknown signature.
  platform::roster::RegisterProgram(kMissing, "no-such-bus-test-program");
  EXPECT_EQ(platform::roster::Launch(kMissing), platform::B_ENTRY_NOT_FOUND);
}

TEST(RosterTest, LaunchOfARunningProgramSaysAlreadyRunning) {
  PeerProcess peer(kPeerA);
  const std::string name = peer.WaitUntilReady();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(platform::roster::Launch(kPeerA), B_ALREADY_RUNNING);
  // Exactly one entry, the instance started above: the refused launch must not have added another.
  EXPECT_EQ(platform::roster::GetAppList(kPeerA), (std::vector<team_id>{name}));
  EXPECT_TRUE(platform::roster::IsOwnedBy(kPeerA, name));
}

TEST(RosterTest, LaunchStartsAProgramByBusActivation) {
  // The service file of the build tree names the bus name that the mapping gives.
  ASSERT_EQ(platform::BusNameForSignature(ACTIVATED_SIGNATURE), std::string(ACTIVATED_BUS_NAME));
  ASSERT_TRUE(QFile::exists(ACTIVATED_SERVICE_FILE));
  // A program left over from another test would turn the launch below into B_ALREADY_RUNNING.
  ASSERT_TRUE(platform::roster::GetAppList(ACTIVATED_SIGNATURE).empty());

  ASSERT_EQ(platform::roster::Launch(ACTIVATED_SIGNATURE), B_OK);
  // Checked without any waiting, so Launch may report success only once the name has its owner.
  EXPECT_EQ(platform::roster::GetAppList(ACTIVATED_SIGNATURE).size(), 1u);
  ExpectAnswers(ACTIVATED_SIGNATURE);
  EXPECT_EQ(platform::roster::Launch(ACTIVATED_SIGNATURE), B_ALREADY_RUNNING);
  // The launched program is no child of a PeerProcess and would live on after this test, so it has
  // to be ended explicitly.
  QuitLaunched(ACTIVATED_SIGNATURE);
}

TEST(RosterTest, LaunchFailsWhenTheActivatedProgramEndsWithoutClaimingItsName) {
  ASSERT_EQ(platform::BusNameForSignature(FAILING_SIGNATURE), std::string(FAILING_BUS_NAME));
  // Launch has to return although the name it waits for never appears.
  const platform::status_t status = platform::roster::Launch(FAILING_SIGNATURE);
  EXPECT_NE(status, B_OK) << StatusName(status);
  EXPECT_NE(status, B_ALREADY_RUNNING) << StatusName(status);
  EXPECT_TRUE(platform::roster::GetAppList(FAILING_SIGNATURE).empty());
}

TEST(RosterTest, LaunchStartsTheProgramBesideTheRunningExecutable) {
  // No service file names kLaunchee; bus_peer lies beside this test program and owns
  // kLaunchee when started without arguments.
  platform::roster::RegisterProgram(kLaunchee, "bus_peer");
  // The name must be free at the start, or B_OK below would not show that the program beside the
  // executable was started.
  ASSERT_TRUE(platform::roster::GetAppList(kLaunchee).empty());

  ASSERT_EQ(platform::roster::Launch(kLaunchee), B_OK);
  ExpectAnswers(kLaunchee);
  QuitLaunched(kLaunchee);
}

TEST(RosterTest, AnAsynchronousLaunchPostsItsOutcome) {
  ASSERT_TRUE(platform::roster::GetAppList(ACTIVATED_SIGNATURE).empty());
  Inbox inbox;
  // The order matters: the second case finds the program that the first one started, which keeps
  // running until QuitLaunched after the loop.
  const struct {
    const char* label;
    const char* signature;
    platform::status_t expected;
  } cases[] = {{"started by activation", ACTIVATED_SIGNATURE, B_OK},
               {"running already", ACTIVATED_SIGNATURE, B_ALREADY_RUNNING},
               {"provided by nobody", kNobody, platform::B_NAME_NOT_FOUND}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, WaitFor(1) would return at once with the outcome of the case before.
    inbox.messages.clear();
    // B_OK here says only that the launch was taken on. Even for a signature that nobody provides,
    // the error comes in the posted message.
    ASSERT_EQ(platform::roster::LaunchAsync(c.signature, Messenger(&inbox), kNotice), B_OK);
    ASSERT_TRUE(inbox.WaitFor(1));
    const Message& outcome = inbox.messages.front();
    EXPECT_EQ(outcome.what, kNotice);
    EXPECT_EQ(StatusField(outcome), c.expected) << StatusName(StatusField(outcome));
    // The expected team is what the bus lists now: the owner for the first two cases, and an empty
    // string for kNobody.
    const std::vector<team_id> owners = platform::roster::GetAppList(c.signature);
    EXPECT_EQ(StringField(outcome, platform::roster::kLaunchTeamField),
              owners.empty() ? std::string() : owners.front());
  }
  QuitLaunched(ACTIVATED_SIGNATURE);
  // An empty signature is refused directly through the return value.
  EXPECT_EQ(platform::roster::LaunchAsync("", Messenger(&inbox), kNotice), platform::B_BAD_VALUE);
}

TEST(RosterTest, AWatchPostsEveryChangeOfTheOwner) {
  // Declared before the watch and so destroyed after it: the target outlives the watch that posts
  // to it.
  Inbox inbox;
  const std::unique_ptr<platform::roster::NameWatch> watch =
      platform::roster::WatchName(kPeerB, Messenger(&inbox), kNotice);
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(platform::roster::GetAppList(kPeerB).empty());  // the watch is in place now

  // Lives outside the block because it is compared after the peer has been destroyed.
  std::string name;
  {
    PeerProcess peer(kPeerB);
    name = peer.WaitUntilReady();
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(inbox.WaitFor(1));
    // A program that ends without a word (killed, crashed) is noticed as well as one that quits.
    ASSERT_EQ(Messenger(kPeerB).SendMessage(Message(kExit)), B_OK);
    // Two messages in all, one for the claim and one for the loss. Waiting inside the block means
    // that the peer's own exit causes the second one, not the kill in its destructor.
    ASSERT_TRUE(inbox.WaitFor(2));
  }
  for (const Message& change : inbox.messages) {
    EXPECT_EQ(change.what, kNotice);
    EXPECT_EQ(StringField(change, platform::roster::kWatchSignatureField), kPeerB);
  }
  // The first change names the new owner. The second has an empty team, which stands for a name
  // without an owner.
  EXPECT_EQ(StringField(inbox.messages[0], platform::roster::kWatchTeamField), name);
  EXPECT_EQ(StringField(inbox.messages[1], platform::roster::kWatchTeamField), "");
  EXPECT_EQ(platform::roster::WatchName("", Messenger(&inbox), kNotice), nullptr);
}

TEST(RosterTest, ASecondInstanceFindsTheFirstAndLeavesItAlone) {
  PeerProcess first(kPeerA);
  const std::string first_name = first.WaitUntilReady();
  ASSERT_FALSE(first_name.empty());

  PeerProcess second(kPeerA);
  EXPECT_TRUE(second.WaitForLine("another-instance "));
  // The second instance ends by itself with 0; had it been killed, this would be -1.
  EXPECT_EQ(second.WaitForExit(), 0);

  // The name still belongs to the same connection, so the second start neither replaced the first
  // nor joined it in the list.
  EXPECT_EQ(platform::roster::GetAppList(kPeerA), (std::vector<team_id>{first_name}));
  ExpectAnswers(kPeerA);
}

TEST(RosterTest, TheListIsEmptyOnceTheProgramHasQuit) {
  PeerProcess peer(kPeerA);
  ASSERT_FALSE(peer.WaitUntilReady().empty());
  ASSERT_EQ(Messenger(kPeerA).SendMessage(platform::B_QUIT_REQUESTED), B_OK);
  EXPECT_EQ(peer.WaitForExit(), 0);
  // The end of the process and the release of its name are separate events, so the name is waited
  // for before the list is read.
  EXPECT_TRUE(WaitForOwner(kPeerA, false, 10s));
  EXPECT_TRUE(platform::roster::GetAppList(kPeerA).empty());
  // With no owner there is no team to match, and an empty team must not count as one.
  EXPECT_FALSE(platform::roster::IsOwnedBy(kPeerA, ""));
}

}  // namespace
}  // namespace bus_test

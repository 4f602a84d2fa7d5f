// Which process sent a request: asked once per connection, answered later, remembered.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/sending_processes.h"

namespace server {
namespace {

// Records the questions put by the object under test, in order, so that a test can see which
// connections were asked about and how often.
struct Asked {
  std::vector<std::string> connections;
  bool refuse = false;  // the question cannot be asked
};

// The callback keeps a reference to `asked`, which must therefore outlive the returned object. Its
// result tells whether the question could be put at all.
SendingProcesses Processes(Asked& asked, size_t remembered = SendingProcesses::kRemembered) {
  return SendingProcesses(
      [&asked](const std::string& connection) {
        asked.connections.push_back(connection);
        return !asked.refuse;
      },
      remembered);
}

TEST(SendingProcessesTest, ConnectionsOfOneProcessShareItsKeyAndEachIsAskedAboutOnce) {
  Asked asked;
  SendingProcesses processes = Processes(asked);
  std::vector<std::string> keys;
  const auto note = [&keys](const std::string& key) { keys.push_back(key); };
  // The second ":1.7" arrives while the first question about it is still open: it waits for the
  // same answer and causes no new question.
  for (const char* connection : {":1.7", ":1.8", ":1.7"}) processes.WhenKnown(connection, note);
  EXPECT_EQ(asked.connections, (std::vector<std::string>{":1.7", ":1.8"}));
  EXPECT_TRUE(keys.empty());  // the jobs wait for the answers

  processes.Answered(":1.8", 4242);
  processes.Answered(":1.7", 4242);
  processes.WhenKnown(":1.7", note);
  // Three callbacks were waiting, and the fourth ran at once from the remembered answer.
  ASSERT_EQ(keys.size(), 4u);
  for (const std::string& key : keys) EXPECT_EQ(key, keys.front());
  EXPECT_EQ(asked.connections.size(), 2u);
}

TEST(SendingProcessesTest, AConnectionWhoseQuestionFailedIsCountedOnItsOwn) {
  const struct {
    const char* name;
    bool refuse;  // refused before it was sent, or answered with an error
  } kCases[] = {{"refused", true}, {"failed", false}};
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    Asked asked;
    asked.refuse = test.refuse;
    SendingProcesses processes = Processes(asked);
    std::vector<std::string> keys;
    const auto note = [&keys](const std::string& key) { keys.push_back(key); };
    processes.WhenKnown(":1.3", note);
    processes.WhenKnown(":1.4", note);
    // A refused question gets no answer here, so its callbacks must already have run inside
    // WhenKnown.
    if (!test.refuse) {
      processes.Answered(":1.3", std::nullopt);
      processes.Answered(":1.4", std::nullopt);
    }
    ASSERT_EQ(keys.size(), 2u);
    // Two connections of unknown process must not share a key, or they would be counted as one
    // sender.
    EXPECT_NE(keys[0], keys[1]);
    processes.Answered(":1.3", 99);  // an answer that comes too late changes nothing
    processes.WhenKnown(":1.3", note);
    // If the last callback had not run, back() would still be keys[1] and this would fail.
    EXPECT_EQ(keys.back(), keys[0]);
  }
}

TEST(SendingProcessesTest, TheOldestConnectionIsForgottenAndAskedAboutAgain) {
  Asked asked;
  // Room for two connections, so the third one pushes out ":1.1".
  SendingProcesses processes = Processes(asked, 2);
  const auto ignore = [](const std::string&) {};
  for (const char* connection : {":1.1", ":1.2", ":1.3"}) {
    processes.WhenKnown(connection, ignore);
    processes.Answered(connection, 7);
  }
  // ":1.3" is still remembered and adds no question; ":1.1" was forgotten and becomes the fourth.
  processes.WhenKnown(":1.3", ignore);
  processes.WhenKnown(":1.1", ignore);
  EXPECT_EQ(asked.connections, (std::vector<std::string>{":1.1", ":1.2", ":1.3", ":1.1"}));
}

}  // namespace
}  // namespace server

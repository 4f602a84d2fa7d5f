// Several learning jobs of one owner at once, with thinking requests among them.
#include <algorithm>
#include <set>

#include "protocol/protocol.h"
#include "server_fixture.h"

namespace server_test {
namespace {

TEST_F(ServerTest, SimultaneousLearnsKeepTheFiveNewestAndThinkingNeverMissesOne) {
  Peer& owner = StartPeer(kOwnerA);
  ASSERT_EQ(Ask(owner, LearnRequest(kOwnerA, {1, 2, 1}, EasyPatterns(1))).what,
            protocol::MSG_LEARN_OK);

  // Networks of input sizes 2 to 9, all started within a moment (mostly in one second).
  constexpr int kLearns = 8;
  constexpr int kThinks = 16;
  int thinksSent = 0;
  for (int32_t inputs = 2; inputs < 2 + kLearns; ++inputs) {
    ASSERT_EQ(owner.Post(LearnRequest(kOwnerA, {inputs, 2, 1}, EasyPatterns(inputs))),
              platform::B_OK);
    for (int t = 0; t < kThinks / kLearns; ++t, ++thinksSent) {
      ASSERT_EQ(owner.Post(ThinkRequest(kOwnerA, {Vector(10, 0.5)})), platform::B_OK);
    }
  }

  int learned = 0;
  int thought = 0;
  for (int n = 0; n < kLearns + thinksSent; ++n) {
    std::optional<platform::Message> answer = owner.NextMessage();
    ASSERT_TRUE(answer) << "after " << n << " answers";
    if (answer->what == protocol::MSG_LEARN_OK) ++learned;
    if (answer->what == protocol::MSG_THINK_OK) ++thought;
    EXPECT_NE(answer->what, protocol::MSG_ERROR) << ErrorText(*answer);
  }
  EXPECT_EQ(learned, kLearns);
  EXPECT_EQ(thought, thinksSent);

  std::vector<std::string> files = NetworkFiles();
  ASSERT_EQ(files.size(), 5u);
  std::set<int32_t> generations;
  std::set<int32_t> inputSizes;
  for (const std::string& file : files) {
    std::optional<int32_t> generation = Generation(file);
    ASSERT_TRUE(generation) << file;
    generations.insert(*generation);
    inputSizes.insert(InputSize(file));
  }
  EXPECT_EQ(generations, (std::set<int32_t>{0, -1, -2, -3, -4}));
  EXPECT_EQ(inputSizes.size(), 5u);
  EXPECT_EQ(inputSizes.count(1), 0u);  // the first network has been retired

  // One empty line per learning job, two spaces per thought vector.
  std::string output = server_.StandardOutput();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), kLearns + 1);
  EXPECT_EQ(std::count(output.begin(), output.end(), ' '), 2 * thinksSent);
}

}  // namespace
}  // namespace server_test

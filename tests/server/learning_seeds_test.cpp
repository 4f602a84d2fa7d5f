// The data that the tests learn through the server and expect to be learned converge from
// every seed of the initial weights, so that no test passes or fails by the second its
// learning starts. (Targets of 0.2 and 0.8 on these four patterns, which the install and CLI
// tests once learned, fail from about 7 seeds in 100 000, among them 1798763982.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/pattern_reader.h"
#include "cli/requests.h"
#include "learning_seed_sweep.h"
#include "requests.h"
#include "synthetic_typist.h"

namespace server_test {
namespace {

constexpr const char* kOwner = "application/x-vnd.Cogitron-SeedSweep";

std::string Seeds(const std::vector<unsigned>& seeds) {
  std::ostringstream text;
  for (unsigned seed : seeds) text << ' ' << seed;
  return text.str();
}

void ExpectEverySeedConverges(const platform::Message& request, const std::vector<unsigned>& seeds) {
  const std::vector<unsigned> failed = SeedsThatDoNotConverge(request, seeds);
  EXPECT_TRUE(failed.empty()) << failed.size() << " of " << seeds.size()
                              << " seeds do not converge:" << Seeds(failed);
}

// The patterns of the install test (tests/install/patterns.txt), as the installed cogitron-cli
// sends them with its options there.
platform::Message InstallTestRequest() {
  std::ifstream file(INSTALL_PATTERNS_FILE);
  platform::Result<std::vector<Configuration>> patterns =
      cli::ReadPatterns(file, INSTALL_PATTERNS_FILE, 2, 1);
  EXPECT_TRUE(patterns.ok()) << patterns.status().message();
  cli::LearnOptions options;
  options.layers = {2, 3, 1};
  options.tolerance = 0.1;
  platform::Result<platform::Message> request = cli::BuildLearnRequest(
      options, patterns.ok() ? *patterns : std::vector<Configuration>{}, kOwner);
  EXPECT_TRUE(request.ok());
  return request.ok() ? *request : platform::Message();
}

// The small data of the install and CLI tests: failures are rare, so many seeds are drawn.
TEST(LearningSeedsTest, TheSmallPatternsConvergeFromEverySeed) {
  const std::vector<unsigned> seeds = SweepSeeds(20000);
  {
    SCOPED_TRACE("the install test's patterns");
    ExpectEverySeedConverges(InstallTestRequest(), seeds);
  }
  LearnParameters small;
  small.tolerance = 0.1;
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "SmallPatterns, swapped" : "SmallPatterns");
    ExpectEverySeedConverges(LearnRequest(kOwner, {2, 3, 1}, SmallPatterns(swapped), small), seeds);
  }
}

// The synthetic typist's learnings of the editor's tests. The plain one converges from every
// seed; the adaptive one, like the trainer's learnings of real typings, fails from a rare
// seed (2 in 3000 of the sweep's), and the editor's tests learn it again in a later second
// (LearnAgainUntilConverged), from which it converges.
TEST(LearningSeedsTest, TheSyntheticTypistsLearningsConvergeFromEverySeedOrTheNext) {
  platform::Message plain;
  ASSERT_EQ(editor_test::TrainingRequest(&plain), platform::B_OK);
  {
    SCOPED_TRACE("plain");
    ExpectEverySeedConverges(plain, SweepSeeds(100));
  }
  platform::Message adaptive;
  ASSERT_EQ(editor_test::AdaptiveTrainingRequest(&adaptive), platform::B_OK);
  for (const unsigned failing : {1798763371u, 1798763633u}) {
    EXPECT_EQ(SeedsThatDoNotConverge(adaptive, {failing, failing + 1}),
              std::vector<unsigned>{failing});
  }
}

// EasyPatterns in the shapes the server's, load and crash tests learn them in.
TEST(LearningSeedsTest, TheEasyPatternsConvergeFromEverySeed) {
  struct Shape {
    int inputs;
    int hidden;
    int patterns;
  };
  std::vector<Shape> shapes;
  for (int inputs = 1; inputs <= 17; ++inputs) shapes.push_back({inputs, 2, 4});
  shapes.push_back({2, 2, 5});
  shapes.push_back({17, 8, 4});
  for (int inputs = 1; inputs <= 24; ++inputs) shapes.push_back({inputs, 3, 4});
  for (int inputs = 2; inputs <= 8; ++inputs)
    for (int patterns = 2; patterns <= 31; ++patterns) shapes.push_back({inputs, 3, patterns});
  const std::vector<unsigned> seeds = SweepSeeds(300);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.inputs) + "-" + std::to_string(shape.hidden) + "-1 on " +
                 std::to_string(shape.patterns) + " patterns");
    ExpectEverySeedConverges(LearnRequest(kOwner, {shape.inputs, shape.hidden, 1},
                                          EasyPatterns(shape.inputs, shape.patterns)),
                             seeds);
  }
}

}  // namespace
}  // namespace server_test

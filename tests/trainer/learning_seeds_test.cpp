// The books the trainer's tests have the server learn (LearnSmallBook, LearnAdaptively), from
// the seeds of the initial weights, which the server takes from the second its job starts. The
// small plain book converges from every seed; the adaptive one, like learnings of real
// typings, does not from a rare seed (1798761846 among these), and LaunchLearning launches it
// again in a later second: from the next seed it converges.
#include <sstream>

#include "learning_seed_sweep.h"
#include "tests/platform/result_testing.h"
#include "trainer/requests.h"
#include "trainer/trainer_settings.h"
#include "trainer_fixture.h"

namespace trainer_test {
namespace {

using LearningSeedsTest = TrainerTest;

std::string Seeds(const std::vector<unsigned>& seeds) {
  std::ostringstream text;
  for (unsigned seed : seeds) text << ' ' << seed;
  return text.str();
}

TEST_F(LearningSeedsTest, TheBooksTheTestsLearnConvergeFromEverySeedOrTheNext) {
  struct Case {
    const char* name;
    bool adaptive;
  };
  for (const Case& c : {Case{"the small book, plain", false}, Case{"the adaptive book", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(trainer::SaveSettings(SettingsPath(), {c.adaptive}).ok());
    RunTrainer([&] {
      if (c.adaptive)
        TypeAdaptiveBook();
      else
        TypeSmallBook();
      platform::Message less;
      ASSERT_OK_AND_ASSIGN(less, App().Adaptive().PrepareLearnRequest(View().State().book, 17));
      App().Adaptive().ForgetPendingEnrolment();
      const std::vector<unsigned> failed =
          server_test::SeedsThatDoNotConverge(less, server_test::SweepSeeds(300));
      if (!c.adaptive) {
        EXPECT_TRUE(failed.empty()) << failed.size() << " seeds do not converge:" << Seeds(failed);
        return;
      }
      EXPECT_LE(failed.size(), 3u) << Seeds(failed);
      for (const unsigned seed : failed)
        EXPECT_TRUE(server_test::SeedsThatDoNotConverge(less, {seed + 1}).empty())
            << "the seeds " << seed << " and " << seed + 1 << " both fail";
    });
  }
}

}  // namespace
}  // namespace trainer_test

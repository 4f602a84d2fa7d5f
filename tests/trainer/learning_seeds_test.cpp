// The books the trainer's tests have the server learn (LearnSmallBook, LearnAdaptively) are
// learned from every seed of the initial weights, which the server takes from the second its
// job starts: no trainer test passes or fails by that second.
#include <sstream>

#include "learning_seed_sweep.h"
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

TEST_F(LearningSeedsTest, TheBooksTheTestsLearnConvergeFromEverySeed) {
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
      ASSERT_TRUE(App().Adaptive().PrepareLearnRequest(View().State().book, 17, &less).ok());
      App().Adaptive().ForgetPendingEnrolment();
      const std::vector<unsigned> failed =
          server_test::SeedsThatDoNotConverge(less, server_test::SweepSeeds(300));
      EXPECT_TRUE(failed.empty()) << failed.size() << " seeds do not converge:" << Seeds(failed);
    });
  }
}

}  // namespace
}  // namespace trainer_test

// One whole session through the real server: a user and impostors with clearly different
// rhythms enrol the three words, the server learns, and a user word is granted while an
// impostor word is denied.
#include "trainer/clav_texts.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"

namespace trainer_test {
namespace {

using SessionTest = TrainerTest;

TEST_F(SessionTest, AUserWordIsGrantedAndAnImpostorWordDenied) {
  RunTrainer([&] {
    for (int round = 0; round < 3; ++round) AddRound(kUser);
    ClickImpostor();
    for (int round = 0; round < 3; ++round) AddRound(kImpostor);
    ASSERT_EQ(View().State().book.Scheme(), 18);
    ASSERT_EQ(View().State().book.Impostors(), 9);
    ASSERT_TRUE(LaunchLearning());
    ASSERT_TRUE(App().Session().ProgressWindow()->IsHidden());

    struct Attempt {
      const char* name;
      Rhythm rhythm;
      const char* word;
      const char* verdict;
    };
    for (const Attempt& a : {Attempt{"user", kUser, typing::word2, trainer::kGranted},
                             Attempt{"impostor", kImpostor, typing::word3, trainer::kDenied}}) {
      SCOPED_TRACE(a.name);
      alerts_.clear();
      AddWord(a.word, a.rhythm);
      ASSERT_TRUE(View().State().book.UnPattern);
      Launch();
      ASSERT_TRUE(WaitFor([&] { return !alerts_.empty(); }));
      EXPECT_EQ(AlertTexts(), std::vector<std::string>{a.verdict});
      EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
    }
  });
}

}  // namespace
}  // namespace trainer_test

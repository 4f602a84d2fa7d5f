// The learning session takes the answer that is its learning's own and no other: not one of
// another server connection, not the late answer of a learning given up ("Cancel"), and the
// next learning then gets its own answer; a background relearn waits for the windows' request
// and the other way round.
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer/learning_session.h"
#include "trainer/trainer_settings.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/relearn_message.h"

namespace trainer_test {
namespace {

constexpr const char* kAnotherConnection = ":1.4242";

class LearningSessionTest : public TrainerTest {
 protected:
  trainer::LearningSession& Session() { return App().Session(); }
  // Hands the session an answer of `sender`, as the application routes it.
  void Answer(platform::Message answer, const std::string& sender) {
    answer.SetDelivery(sender, nullptr);
    Session().Answered(answer);
    Settle();
  }
  // A learning acknowledged by the server's owner, waiting for its answer in the test phase.
  void StartAcknowledgedLearning() {
    AcknowledgeRequest(trainer::RequestKind::kLearn);
    ASSERT_TRUE(Session().WaitingForAnswer());
    ASSERT_FALSE(Session().ProgressWindow()->IsHidden());
    ASSERT_EQ(View().TestCheckBox()->Value(), 1);
  }
  void ExpectLearned() {
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::LearningOK});
    EXPECT_FALSE(Session().WaitingForAnswer());
    EXPECT_FALSE(Session().Busy());
    EXPECT_TRUE(Session().ProgressWindow()->IsHidden());
  }
};

TEST_F(LearningSessionTest, AnAnswerOfAnotherServerConnectionIsIgnored) {
  RunTrainer([&] {
    StartAcknowledgedLearning();
    alerts_.clear();
    Answer(protocol::EncodeLearned(), kAnotherConnection);
    Answer(protocol::EncodeError(protocol::ERR_NETWORK_FILE_NOT_FOUND), kAnotherConnection);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_TRUE(Session().WaitingForAnswer());
    EXPECT_FALSE(Session().ProgressWindow()->IsHidden());
    EXPECT_EQ(View().TestCheckBox()->Value(), 1) << "the learning did not fail";
    // The server that acknowledged it answers.
    Answer(protocol::EncodeLearned(), ServerTeam());
    ExpectLearned();
  });
}

TEST_F(LearningSessionTest, AfterCancelTheLateAnswerShowsNothingAndTheNextLearningGetsItsOwn) {
  struct Case {
    const char* name;
    bool late_answer_before_next_launch;
  };
  const Case cases[] = {
      {"the late answer comes before the next launch", true},
      {"the late answer comes while the next learning waits", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunTrainer([&] {
      StartAcknowledgedLearning();
      alerts_.clear();
      Session().ProgressWindow()->CancelButton()->Click();
      Settle();
      EXPECT_TRUE(alerts_.empty());
      EXPECT_FALSE(Session().WaitingForAnswer());
      EXPECT_EQ(View().TestCheckBox()->Value(), 0) << "back in the learning phase";

      if (c.late_answer_before_next_launch) {
        Answer(protocol::EncodeLearned(), ServerTeam());
        EXPECT_TRUE(alerts_.empty());
        EXPECT_EQ(View().TestCheckBox()->Value(), 0);
        StartAcknowledgedLearning();
      } else {
        StartAcknowledgedLearning();
        Answer(protocol::EncodeLearned(), ServerTeam());
        EXPECT_TRUE(alerts_.empty()) << "the cancelled learning's answer is not the new one's";
        EXPECT_TRUE(Session().WaitingForAnswer());
      }
      Answer(protocol::EncodeLearned(), ServerTeam());
      ExpectLearned();
      // A second answer decides nothing.
      alerts_.clear();
      Answer(protocol::EncodeLearned(), ServerTeam());
      EXPECT_TRUE(alerts_.empty());
    });
    alerts_.clear();
  }
}

// The background relearn for the editor and a request of the windows never run side by side:
// the relearn's answer goes to the relearner, a launch while it runs is refused, and no
// relearn starts while a learning waits.
TEST_F(LearningSessionTest, ARelearnAndARequestOfTheWindowsNeverRunSideBySide) {
  ASSERT_TRUE(trainer::SaveSettings(SettingsPath(), {true}).ok());
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    App().PostMessage(typing::MSG_RELEARN);
    Settle();
    ASSERT_TRUE(Session().Relearning());
    alerts_.clear();
    AddWord(typing::word2, kUser);
    Launch();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kRelearnRunning});
    EXPECT_FALSE(Session().Busy());
    // The server's answer ends the relearn, not a request of the windows.
    ASSERT_TRUE(WaitFor([&] { return !Session().Relearning(); }));
    Settle();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kRelearnRunning});

    AcknowledgeRequest(trainer::RequestKind::kLearn);
    App().PostMessage(typing::MSG_RELEARN);
    Settle();
    EXPECT_FALSE(Session().Relearning());
    EXPECT_TRUE(Session().WaitingForAnswer());
  });
}

}  // namespace
}  // namespace trainer_test

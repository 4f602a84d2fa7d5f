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
#include "typing/enrolment_rows.h"
#include "typing/practice_words.h"
#include "typing/relearn_message.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/profile_text.h"
#include "tests/platform/result_testing.h"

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

// Hands each request to a list instead of the server: the test answers for it.
class RecordingTransport : public typing::ServerTransport {
 public:
  explicit RecordingTransport(std::vector<platform::Message>* sent) : sent_(sent) {}
  platform::status_t Send(const platform::Message& request, const platform::Messenger&,
                          uint32_t) override {
    sent_->push_back(request);
    return platform::B_OK;
  }
  uint32_t LaunchedWhat() const override { return 0; }
  void Launched(const platform::Message&) override {}
  void Cancel() override {}
  bool Launching() const override { return false; }

 private:
  std::vector<platform::Message>* sent_;
};

// An adaptive learning is the ensemble's: three learning requests of the same patterns, one
// after another, and the profile is enrolled only once the third is answered. A 'boko' on
// the way, or "Cancel" between two of them, ends the whole learning: back in the learning
// phase, the profile as it was.
TEST_F(LearningSessionTest, TheEnsemblesLearningsEnrolOnlyOnceAllAreAnswered) {
  enum class End { kAllAnswered, kBokoOnTheSecond, kCancelBetweenTheFirstAndTheSecond };
  struct Case {
    const char* name;
    End end;
    std::size_t requests;  // learning requests sent
  };
  const Case cases[] = {
      {"Cancel between the first and the second", End::kCancelBetweenTheFirstAndTheSecond, 1},
      {"a 'boko' on the second learning", End::kBokoOnTheSecond, 2},
      {"all three answered", End::kAllAnswered, 3},
  };
  ASSERT_TRUE(trainer::SaveSettings(SettingsPath(), {true}).ok());
  // A first sitting, learned by the real server: its networks are stored, for the profile
  // to name; the next start of the trainer goes on with its rows in the learning phase.
  RunTrainer([&] { ASSERT_NO_FATAL_FAILURE(LearnAdaptively()); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts_.clear();
    RunTrainer([&] {
      recognition::RecognitionProfile before;
      ASSERT_OK_AND_ASSIGN(before, result_testing::Present(recognition::LoadProfile(ProfilePath())));
      const std::string before_text = recognition::ProfileText(before);
      std::vector<platform::Message> sent;
      Session().UseTransportForTests(std::make_unique<RecordingTransport>(&sent));
      // Between two learnings the session waits for the next second; Cancel comes first.
      Session().SetNextNetworkDelay([&] {
        return c.end == End::kCancelBetweenTheFirstAndTheSecond ? platform::bigtime_t(3'600'000'000) : 0;
      });
      AddWord(typing::word2, kUser);
      alerts_.clear();
      View().LaunchButton()->Click();  // its outcome is the test's to hand back
      Settle();
      for (std::size_t learning = 0; learning < c.requests; ++learning) {
        SCOPED_TRACE("learning " + std::to_string(learning + 1));
        ASSERT_TRUE(WaitFor([&] { return sent.size() == learning + 1; }));
        EXPECT_EQ(sent[learning].what, protocol::MSG_LEARN);
        SendOutcome(trainer::kLearnSent, platform::B_OK);
        ASSERT_TRUE(Session().WaitingForAnswer());
        EXPECT_EQ(View().TestCheckBox()->Value(), 1) << "in the test phase while the server learns";
        if (c.end == End::kBokoOnTheSecond && learning == 1) {
          Answer(protocol::EncodeError(protocol::ERR_NOT_CONVERGED), ServerTeam());
          break;
        }
        Answer(protocol::EncodeLearned(), ServerTeam());
        const bool last = learning + 1 == std::size_t(recognition::kEnsembleNetworks);
        if (!last) {
          EXPECT_TRUE(alerts_.empty()) << ::testing::PrintToString(AlertTexts());
          EXPECT_TRUE(Session().Busy());
          EXPECT_FALSE(Session().ProgressWindow()->IsHidden()) << "the wait goes on";
          const auto now = recognition::LoadProfile(ProfilePath());
          ASSERT_TRUE(now.ok() && now->has_value());
          EXPECT_EQ(recognition::ProfileText(**now), before_text) << "enrolled before the last network";
        }
      }
      if (c.end == End::kCancelBetweenTheFirstAndTheSecond) {
        Session().ProgressWindow()->CancelButton()->Click();
        Settle();
      }
      Settle();
      EXPECT_EQ(sent.size(), c.requests);
      // Every learning has the same patterns: the server gives each its own initial weights.
      for (std::size_t k = 1; k < sent.size(); ++k) {
        const auto first = protocol::DecodeLearnRequest(sent[0]);
        const auto other = protocol::DecodeLearnRequest(sent[k]);
        ASSERT_TRUE(first.ok() && other.ok());
        EXPECT_EQ(other->inputs, first->inputs);
        EXPECT_EQ(other->layers, first->layers);
      }
      EXPECT_FALSE(Session().Busy());
      EXPECT_TRUE(Session().ProgressWindow()->IsHidden());
      const auto now = recognition::LoadProfile(ProfilePath());
      ASSERT_TRUE(now.ok() && now->has_value());
      switch (c.end) {
        case End::kAllAnswered:
          ASSERT_FALSE(alerts_.empty());
          EXPECT_EQ(AlertTexts().front(), trainer::LearningOK);
          EXPECT_EQ((*now)->networks.size(), std::size_t(recognition::kEnsembleNetworks));
          EXPECT_NE(recognition::ProfileText(**now), before_text) << "enrolled anew";
          break;
        case End::kBokoOnTheSecond:
          EXPECT_EQ(AlertTexts(), std::vector<std::string>{protocol::ERR_NOT_CONVERGED});
          EXPECT_EQ(View().TestCheckBox()->Value(), 0) << "back in the learning phase";
          EXPECT_EQ(recognition::ProfileText(**now), before_text);
          break;
        case End::kCancelBetweenTheFirstAndTheSecond:
          EXPECT_TRUE(alerts_.empty()) << ::testing::PrintToString(AlertTexts());
          EXPECT_EQ(View().TestCheckBox()->Value(), 0) << "back in the learning phase";
          EXPECT_EQ(recognition::ProfileText(**now), before_text);
          break;
      }
    });
    alerts_.clear();
  }
}

// The trainer's test of an adaptive profile asks each network of the ensemble, by its
// generation, and decides only once all three have answered: by the mean of their outputs.
TEST_F(LearningSessionTest, TheTestAsksEachNetworkOfTheEnsembleAndDecidesByTheirMean) {
  ASSERT_TRUE(trainer::SaveSettings(SettingsPath(), {true}).ok());
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    recognition::RecognitionProfile profile;
    ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
    std::vector<platform::Message> sent;
    Session().UseTransportForTests(std::make_unique<RecordingTransport>(&sent));
    AddWord(typing::word2, kUser);
    alerts_.clear();
    View().LaunchButton()->Click();
    Settle();
    // Outputs whose mean is the one that scores the typing just at the threshold.
    const recognition::TypingRow row = typing::TypingRowOf(View().State().book.TestSlot());
    const double similarity = recognition::Similarity(row, profile.figures);
    const double mean = profile.threshold * profile.threshold / similarity + 1e-6;
    ASSERT_LE(mean * 1.2, 1.0);
    const double outputs[] = {mean * 0.8, mean * 1.2, mean};
    const std::vector<int32_t> generations = {-2, -1, 0};
    for (std::size_t m = 0; m < generations.size(); ++m) {
      SCOPED_TRACE("network " + std::to_string(m + 1));
      ASSERT_TRUE(WaitFor([&] { return sent.size() == m + 1; }));
      const auto thin = protocol::DecodeThinkRequest(sent[m]);
      ASSERT_TRUE(thin.ok());
      EXPECT_EQ(thin->generation, generations[m]);
      const std::vector<std::vector<double>> vectors = thin->inputs.ToVectors();
      AcknowledgeRequest(trainer::RequestKind::kThink, vectors);
      protocol::ThinkAnswerWriter answer(recognition::kAdaptiveInputCount, 1);
      const double output[] = {outputs[m]};
      answer.Add(vectors[0], output);
      Answer(answer.Finish(), ServerTeam());
      if (m + 1 < generations.size()) {
        EXPECT_TRUE(alerts_.empty()) << ::testing::PrintToString(AlertTexts());
        EXPECT_FALSE(App().Adaptive().LastTest().has_value()) << "decided before every network answered";
      }
    }
    const std::optional<trainer::TestResult>& test = App().Adaptive().LastTest();
    ASSERT_TRUE(test.has_value());
    EXPECT_TRUE(test->scored);
    EXPECT_DOUBLE_EQ(test->score, recognition::ScoreTyping(profile, row, recognition::EnsembleOutput(outputs)));
    EXPECT_TRUE(test->granted) << "the mean reaches the threshold, the first network alone does not";
  });
}

}  // namespace
}  // namespace trainer_test

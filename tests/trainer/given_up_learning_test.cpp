// A learning or relearn that the trainer gave up while the real server was stalled (SIGSTOP)
// is run by the server once it goes on (SIGCONT), and its network is stored: the profile then
// follows that network, so that the user is not locked out of every login. And a profile left
// behind such a network (the trainer closed before the late answer came) follows it at the
// trainer's next start, or at the editor's next login.
#include <signal.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer/learning_session.h"
#include "trainer/trainer_settings.h"
#include "trainer_fixture.h"
#include "typing/pending_learning.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/relearn_message.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace trainer_test {
namespace {

// Stops the server (SIGSTOP) for as long as it lives, or until Resume.
class StalledServer {
 public:
  explicit StalledServer(server_test::ServerProcess& server) : pid_(server.Process().processId()) {
    ::kill(pid_, SIGSTOP);
  }
  ~StalledServer() { Resume(); }
  void Resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
    pid_ = 0;
  }

 private:
  pid_t pid_;
};

class GivenUpLearningTest : public TrainerTest {
 protected:
  void SetUp() override {
    TrainerTest::SetUp();
    ASSERT_TRUE(trainer::SaveSettings(SettingsPath(), {true}).ok());
  }
  trainer::LearningSession& Session() { return App().Session(); }

  static std::string Stored() {
    const platform::Result<std::string> identity = typing::StoredNetworkIdentity();
    return identity.ok() ? *identity : std::string();
  }
  // The newest network of the profile's ensemble.
  std::string ProfileNetwork() const {
    const platform::Result<std::optional<recognition::RecognitionProfile>> profile =
        recognition::LoadProfile(ProfilePath());
    return profile.ok() && *profile ? (*profile)->networks.back() : std::string();
  }
  // A network other than `before` is stored, and the profile belongs to it.
  bool ProfileFollowsNewNetwork(const std::string& before) const {
    const std::string stored = Stored();
    return !stored.empty() && stored != before && ProfileNetwork() == stored;
  }
  // The first sitting learned in one start of the trainer; the next start goes on with its
  // rows in the learning phase.
  void EnrolFirstSitting() {
    std::filesystem::remove(ProfilePath());
    RunTrainer([&] { ASSERT_NO_FATAL_FAILURE(LearnAdaptively()); });
    alerts_.clear();
  }
  // The late answer said that the learning did not converge (from a rare second the server
  // draws its first weights from): nothing was stored, and the learning is launched again in
  // a later second, as a person would.
  bool LateLearningDidNotConverge(const std::vector<platform::Message>& refusals) {
    if (refusals.empty() || protocol::ErrorText(refusals.front()) != protocol::ERR_NOT_CONVERGED)
      return false;
    const std::time_t answered = std::time(nullptr);
    return WaitFor([&] { return std::time(nullptr) > answered; });
  }
  void ExpectLoginsJudgedWithTheProfile() const {
    const typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(ProfilePath());
    EXPECT_EQ(choice.recogniser, typing::Recogniser::kAdaptive) << choice.why;
  }
};

TEST_F(GivenUpLearningTest, TheProfileFollowsTheNetworkOfALearningGivenUpWhileTheServerWasStalled) {
  enum class GiveUp { kNoAcknowledgement, kCancel, kTimeBound };
  struct Case {
    const char* name;
    GiveUp give_up;
    const char* alert;  // what the user was told, if anything
  };
  const Case cases[] = {
      {"no acknowledgement", GiveUp::kNoAcknowledgement, trainer::kNotAnswering},
      {"Cancel after the acknowledgement", GiveUp::kCancel, nullptr},
      {"the time bound after the acknowledgement", GiveUp::kTimeBound, trainer::kLearningTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(EnrolFirstSitting());
    const std::string before = Stored();
    ASSERT_EQ(ProfileNetwork(), before);
    RunTrainer([&] {
      AddWord(typing::word2, kUser);
      Session().SetLearningWaitBound(c.give_up == GiveUp::kTimeBound ? 200'000 : 3'600'000'000);
      std::vector<platform::Message> refusals;
      App().AddFilter(std::make_unique<MessageRecorder>(protocol::MSG_ERROR, &refusals));
      for (int learning = 0; learning < kMostLearnings; ++learning) {
        alerts_.clear();
        refusals.clear();
        StalledServer stalled(server_);
        if (c.give_up == GiveUp::kNoAcknowledgement) {
          Launch();  // its send waits in vain for the acknowledgement
        } else {
          View().LaunchButton()->Click();
          Settle();
          // The server took the request, then stalled before it learned.
          SendOutcome(trainer::kLearnSent, platform::B_OK);
          ASSERT_TRUE(Session().WaitingForAnswer());
          if (c.give_up == GiveUp::kCancel) Session().ProgressWindow()->CancelButton()->Click();
          ASSERT_TRUE(WaitFor([&] { return !Session().WaitingForAnswer(); }));
          Settle();
        }
        EXPECT_EQ(View().TestCheckBox()->Value(), 0) << "back in the learning phase";
        EXPECT_EQ(AlertTexts(), c.alert ? std::vector<std::string>{c.alert}
                                        : std::vector<std::string>{});
        EXPECT_EQ(ProfileNetwork(), before);

        stalled.Resume();
        ASSERT_TRUE(WaitFor([&] { return ProfileFollowsNewNetwork(before) || !refusals.empty(); }))
            << "stored " << Stored() << ", the profile names " << ProfileNetwork();
        if (LateLearningDidNotConverge(refusals)) continue;
        EXPECT_TRUE(refusals.empty()) << protocol::ErrorText(refusals.front());
        ExpectLoginsJudgedWithTheProfile();
        EXPECT_EQ(AlertTexts(), c.alert ? std::vector<std::string>{c.alert}
                                        : std::vector<std::string>{})
            << "the late answer shows nothing";
        return;
      }
      ADD_FAILURE() << "the late learning did not converge in " << kMostLearnings << " launches";
    });
    alerts_.clear();
  }
}

TEST_F(GivenUpLearningTest, TheProfileFollowsTheNetworkOfARelearnThatGotNoAcknowledgement) {
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    const std::string before = Stored();
    std::vector<platform::Message> refusals;
    App().AddFilter(std::make_unique<MessageRecorder>(protocol::MSG_ERROR, &refusals));
    for (int learning = 0; learning < kMostLearnings; ++learning) {
      refusals.clear();
      StalledServer stalled(server_);
      App().PostMessage(typing::MSG_RELEARN);
      Settle();
      ASSERT_TRUE(Session().Relearning());
      ASSERT_TRUE(WaitFor([&] { return !Session().Relearning(); }));  // given up
      EXPECT_EQ(ProfileNetwork(), before);
      stalled.Resume();
      ASSERT_TRUE(WaitFor([&] { return ProfileFollowsNewNetwork(before) || !refusals.empty(); }))
          << "stored " << Stored() << ", the profile names " << ProfileNetwork();
      if (LateLearningDidNotConverge(refusals)) continue;
      EXPECT_TRUE(refusals.empty()) << protocol::ErrorText(refusals.front());
      ExpectLoginsJudgedWithTheProfile();
      return;
    }
    ADD_FAILURE() << "the late relearn did not converge in " << kMostLearnings << " launches";
  });
}

// A relearn given up owes the server's answer: when it comes while a learning of the windows
// waits for its own, it is not taken for that one.
TEST_F(GivenUpLearningTest, TheLateAnswerOfARelearnGivenUpIsNotTakenForTheWindowsLearning) {
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    const std::string before = Stored();
    std::vector<platform::Message> refusals;
    App().AddFilter(std::make_unique<MessageRecorder>(protocol::MSG_ERROR, &refusals));
    for (int learning = 0; learning < kMostLearnings; ++learning) {
      refusals.clear();
      // A relearn waits while the windows' request is with the server.
      if (Session().WaitingForAnswer()) Session().ProgressWindow()->CancelButton()->Click();
      Settle();
      {
        StalledServer stalled(server_);
        App().PostMessage(typing::MSG_RELEARN);
        Settle();
        ASSERT_TRUE(Session().Relearning());
        ASSERT_TRUE(WaitFor([&] { return !Session().Relearning(); }));  // given up
        // A learning of the windows, acknowledged by the stalled server, waits for its answer.
        AcknowledgeRequest(trainer::RequestKind::kLearn);
        ASSERT_TRUE(Session().WaitingForAnswer());
        alerts_.clear();
      }
      ASSERT_TRUE(WaitFor([&] { return ProfileFollowsNewNetwork(before) || !refusals.empty(); }))
          << "stored " << Stored() << ", the profile names " << ProfileNetwork();
      Settle();
      EXPECT_TRUE(alerts_.empty()) << ::testing::PrintToString(AlertTexts());
      EXPECT_TRUE(Session().WaitingForAnswer()) << "the relearn's answer ended the learning";
      if (LateLearningDidNotConverge(refusals)) continue;
      EXPECT_TRUE(refusals.empty()) << protocol::ErrorText(refusals.front());
      return;
    }
    ADD_FAILURE() << "the late relearn did not converge in " << kMostLearnings << " launches";
  });
}

// The trainer gave up a learning and was closed while the server still learned it: the server
// stored its network, and the profile names the network before it. Made here from two
// learnings answered in full, the files put back as the give-up left them: the profile of the
// first, the mark of the second naming the first's network.
TEST_F(GivenUpLearningTest, AProfileLeftBehindFollowsAtTheTrainersStartOrTheEditorsLogin) {
  struct Case {
    const char* name;
    bool trainer_starts;  // else the editor's next login chooses its recogniser
  };
  for (const Case& c : {Case{"the trainer's next start", true},
                        Case{"the editor's next login", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(EnrolFirstSitting());
    const std::string before = Stored();
    std::filesystem::copy_file(ProfilePath(), ProfilePath() + ".first",
                               std::filesystem::copy_options::overwrite_existing);
    RunTrainer([&] {
      AddWord(typing::word2, kUser);
      ASSERT_TRUE(LaunchLearning());
    });
    ASSERT_NE(Stored(), before);
    recognition::RecognitionProfile second;
    ASSERT_OK_AND_ASSIGN(second, result_testing::Present(recognition::LoadProfile(ProfilePath())));
    second.networks = {before};
    ASSERT_OK(recognition::SaveProfile(typing::PendingLearningPath(ProfilePath()), second));
    std::filesystem::rename(ProfilePath() + ".first", ProfilePath());
    ASSERT_EQ(ProfileNetwork(), before);

    if (c.trainer_starts) {
      RunTrainer([&] { EXPECT_TRUE(ProfileFollowsNewNetwork(before)); });
    }
    ExpectLoginsJudgedWithTheProfile();
    EXPECT_TRUE(ProfileFollowsNewNetwork(before));
    alerts_.clear();
  }
}

}  // namespace
}  // namespace trainer_test

namespace trainer_test {
namespace {

// The mark of a learning answered in full brings nothing back: a profile the user removed
// stays removed.
TEST_F(GivenUpLearningTest, AProfileRemovedAfterAnAnsweredLearningStaysRemoved) {
  ASSERT_NO_FATAL_FAILURE(EnrolFirstSitting());
  std::filesystem::remove(ProfilePath());
  RunTrainer([&] { EXPECT_EQ(ProfileNetwork(), ""); });
  EXPECT_NE(typing::ChooseRecognitionForStoredNetwork(ProfilePath()).recogniser,
            typing::Recogniser::kAdaptive);
  EXPECT_EQ(ProfileNetwork(), "");
}

}  // namespace
}  // namespace trainer_test

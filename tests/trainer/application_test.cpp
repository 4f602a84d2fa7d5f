// The server's late answers, as the application forwards them to the learning session: the
// acceptance threshold, the server's error text, the trainer's own learning text, answers
// from anyone but the server's bus owner, and a server that leaves while the progress window
// waits.
#include <cmath>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/server_error_text.h"
#include "trainer/learning_session.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/window_codes.h"

namespace trainer_test {
namespace {

class ApplicationTest : public TrainerTest {
 protected:
  // Delivers `message` to the application as if `sender` had sent it over the bus.
  void Deliver(platform::Message message, const std::string& sender) {
    message.SetDelivery(sender, nullptr);
    App().PostMessage(std::move(message));
    Settle();
  }
  // The vector of the test in flight (StartTestWait), which its answer echoes.
  const std::vector<double> kTyped = {0.8, 1.2, 0.8};
  // The answer to the test in flight: it echoes its vector; `first` is its output.
  platform::Message Thought(std::optional<double> first) {
    platform::Message thok(protocol::MSG_THINK_OK);
    for (double value : kTyped) thok.AddDouble(protocol::FIELD_YOU_SEND, value);
    if (first) thok.AddDouble(protocol::FIELD_I_THINK, *first);
    thok.AddInt32(protocol::FIELD_NUMBER_SCHEME, 1);
    thok.AddInt32(protocol::FIELD_INPUT_NEURONS, int32_t(kTyped.size()));
    thok.AddInt32(protocol::FIELD_OUTPUT_NEURONS, 1);
    return thok;
  }
  // Shows the progress window as an acknowledged test request does.
  void StartTestWait() {
    AcknowledgeRequest(trainer::RequestKind::kThink, {kTyped});
    ASSERT_FALSE(App().Session().ProgressWindow()->IsHidden());
  }
};

TEST_F(ApplicationTest, OnlyAFirstOutputAboveTheThresholdGrantsAccess) {
  struct Case {
    const char* name;
    std::optional<double> first;
    const char* text;
    const char* button;
  };
  const Case cases[] = {
      {"0.9 exactly", 0.9, trainer::kDenied, trainer::kDeniedButton},
      {"the next double above", std::nextafter(0.9, 1.0), trainer::kGranted, trainer::kGrantedButton},
      {"no number", std::nullopt, trainer::kDenied, trainer::kDeniedButton},
  };
  RunTrainer([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      alerts_.clear();
      StartTestWait();
      Deliver(Thought(c.first), ServerTeam());
      ASSERT_NE(LastAlert(), nullptr);
      EXPECT_EQ(LastAlert()->title, trainer::kAlertTitle);
      EXPECT_EQ(LastAlert()->text, c.text);
      EXPECT_EQ(LastAlert()->buttons, std::vector<std::string>{c.button});
      EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
    }
  });
}

TEST_F(ApplicationTest, AnErrorShowsTheServersTextAndHidesTheProgressWindow) {
  RunTrainer([&] {
    StartTestWait();
    alerts_.clear();
    Deliver(protocol::EncodeError(protocol::ERR_NETWORK_FILE_NOT_FOUND), ServerTeam());
    ASSERT_NE(LastAlert(), nullptr);
    EXPECT_EQ(LastAlert()->text, protocol::ERR_NETWORK_FILE_NOT_FOUND);
    EXPECT_EQ(LastAlert()->buttons, std::vector<std::string>{"OK !"});
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

// A stored network the server cannot read is told in the trainer's words, with how to learn
// a new one, not as the server's "NetworkFile could not be read".
TEST_F(ApplicationTest, ADamagedStoredNetworkIsSaidSoWithHowToLearnAgain) {
  RunTrainer([&] {
    StartTestWait();
    alerts_.clear();
    Deliver(protocol::EncodeError(protocol::ERR_NETWORK_FILE_UNREADABLE), ServerTeam());
    ASSERT_NE(LastAlert(), nullptr);
    EXPECT_EQ(LastAlert()->text, typing::kDamagedNetworkText);
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

TEST_F(ApplicationTest, LearnedShowsTheTrainersOwnText) {
  RunTrainer([&] {
    AcknowledgeRequest(trainer::RequestKind::kLearn);
    EXPECT_EQ(App().Session().ProgressWindow()->ProgressText()->Text(), trainer::Waiting_State);
    platform::Message leok = protocol::EncodeLearned();
    leok.ReplaceString(protocol::FIELD_LEARNING_RESULT, "something else");
    alerts_.clear();
    Deliver(std::move(leok), ServerTeam());
    ASSERT_NE(LastAlert(), nullptr);
    EXPECT_EQ(LastAlert()->text, trainer::LearningOK);
    EXPECT_EQ(LastAlert()->buttons, std::vector<std::string>{"Good !"});
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

TEST_F(ApplicationTest, AnAnswerFromAnyoneButTheServersOwnerChangesNothing) {
  RunTrainer([&] {
    StartTestWait();
    alerts_.clear();
    for (uint32_t what : {protocol::MSG_THINK_OK, protocol::MSG_LEARN_OK, protocol::MSG_ERROR}) {
      platform::Message answer(what);
      answer.AddDouble(protocol::FIELD_I_THINK, 1.0);
      Deliver(std::move(answer), ":1.99999");
      Deliver(platform::Message(what), "");  // made in this program: no sender at all
    }
    EXPECT_TRUE(alerts_.empty());
    EXPECT_FALSE(App().Session().ProgressWindow()->IsHidden());
    EXPECT_TRUE(App().Session().WaitingForAnswer());
  });
}

TEST_F(ApplicationTest, AnAnswerToNoRequestInFlightChangesNothing) {
  RunTrainer([&] {
    alerts_.clear();
    Deliver(protocol::EncodeLearned(), ServerTeam());
    Deliver(Thought(0.99), ServerTeam());
    EXPECT_TRUE(alerts_.empty());
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

TEST_F(ApplicationTest, TheLateAnswerOfALearningGivenUpIsNotTakenForTheNextOne) {
  RunTrainer([&] {
    // The first learning's acknowledgement timed out: the stopped server answers it later.
    alerts_.clear();
    App().Session().Request().Sent(trainer::RequestKind::kLearn);
    SendOutcome(trainer::kLearnSent, platform::B_TIMED_OUT);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kNotAnswering});
    EXPECT_FALSE(App().Session().WaitingForAnswer());
    AcknowledgeRequest(trainer::RequestKind::kLearn);
    alerts_.clear();
    Deliver(protocol::EncodeLearned(), ServerTeam());
    EXPECT_TRUE(alerts_.empty());
    EXPECT_TRUE(App().Session().WaitingForAnswer());
    Deliver(protocol::EncodeLearned(), ServerTeam());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::LearningOK});
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

// How an acknowledged learning can end without a network.
enum class LearningEnd { kCancel, kServerLeaves, kServerError, kNoAnswerInTime };

TEST_F(ApplicationTest, ALearningThatEndsWithoutANetworkReturnsToTheLearningPhaseAsItWas) {
  struct Case {
    const char* name;
    LearningEnd end;
    std::vector<std::string> alerts;
  };
  const Case cases[] = {
      {"Cancel", LearningEnd::kCancel, {}},
      {"the server's error", LearningEnd::kServerError, {protocol::ERR_NETWORK_FILE_NOT_FOUND}},
      {"no answer within the worst-case learning time", LearningEnd::kNoAnswerInTime,
       {trainer::kLearningTooLong}},
      {"the server leaves", LearningEnd::kServerLeaves, {trainer::kServerLeft}},  // the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts_.clear();
    RunTrainer([&] {
      // A server that never answers: its worst-case time, made short, passes.
      if (c.end == LearningEnd::kNoAnswerInTime) App().Session().SetLearningWaitBound(100'000);
      AddRound(kUser);
      ClickImpostor();
      AddWord(typing::word1, kImpostor);
      const int32_t impostorTick = View().ImpostorCheckBox()->Value();
      // The learning is in flight and acknowledged: the test phase and the progress window.
      AcknowledgeRequest(trainer::RequestKind::kLearn);
      ASSERT_TRUE(WaitFor([&] { return App().Session().WaitingForAnswer(); }));
      ASSERT_EQ(View().TestCheckBox()->Value(), 1);
      ASSERT_FALSE(App().Session().ProgressWindow()->IsHidden());

      alerts_.clear();
      switch (c.end) {
        case LearningEnd::kCancel:
          App().Session().ProgressWindow()->CancelButton()->Click();
          break;
        case LearningEnd::kServerLeaves:
          server_.Kill();
          break;
        case LearningEnd::kServerError:
          Deliver(protocol::EncodeError(protocol::ERR_NETWORK_FILE_NOT_FOUND), ServerTeam());
          break;
        case LearningEnd::kNoAnswerInTime:
          break;
      }
      ASSERT_TRUE(WaitFor([&] { return !App().Session().WaitingForAnswer(); }));
      Settle();
      EXPECT_EQ(AlertTexts(), c.alerts);
      EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
      EXPECT_FALSE(View().RequestPending());
      EXPECT_EQ(View().TestCheckBox()->Value(), 0);
      EXPECT_EQ(View().ImpostorCheckBox()->Value(), impostorTick);
      EXPECT_EQ(View().LaunchButton()->Label(), trainer::STR_ADD_ITEM);
      EXPECT_EQ(View().ClearButton()->Label(), trainer::STR_DELETE_MENU);
      EXPECT_TRUE(View().LaunchButton()->IsEnabled());
      EXPECT_TRUE(View().ClearButton()->IsEnabled());
      EXPECT_TRUE(View().State().book.UnPattern);
      EXPECT_EQ(View().State().book.Scheme(), 4);
      if (c.end == LearningEnd::kCancel || c.end == LearningEnd::kNoAnswerInTime) {
        // The server answers the learning given up: that answer is no news.
        alerts_.clear();
        Deliver(protocol::EncodeLearned(), ServerTeam());
        EXPECT_TRUE(alerts_.empty());
      }
    });
  }
}

TEST_F(ApplicationTest, AServerThatLeavesWhileTheProgressWindowWaitsIsReported) {
  RunTrainer([&] {
    StartTestWait();
    alerts_.clear();
    server_.Kill();
    ASSERT_TRUE(WaitFor([&] { return !App().Session().WaitingForAnswer(); }));
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kServerLeft});
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

}  // namespace
}  // namespace trainer_test

namespace trainer_test {
namespace {

// A second trainer says so in an alert, as the editor does, opens no window and ends.
TEST_F(ApplicationTest, ASecondTrainerSaysSoOpensNothingAndEnds) {
  server_test::Peer first(protocol::CLAVITO_SIG);
  ASSERT_TRUE(first.Start());
  trainer::ClavApp second;
  EXPECT_EQ(second.Run(), 0);
  EXPECT_EQ(second.MainWindow(), nullptr);
  EXPECT_TRUE(platform::gui::Window::OpenWindows().empty());
  EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kAlreadyRunning});
  ASSERT_NE(LastAlert(), nullptr);
  EXPECT_EQ(LastAlert()->title, trainer::kAlertTitle);
  EXPECT_EQ(LastAlert()->buttons, std::vector<std::string>{"OK"});
}

}  // namespace
}  // namespace trainer_test

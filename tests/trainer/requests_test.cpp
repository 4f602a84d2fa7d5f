// The learning and test requests: what the learning request carries, the missing
// acknowledgement of a stopped server, and the test slot after a test request.
#include <algorithm>
#include <csignal>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer/requests.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/window_codes.h"
#include "tests/platform/result_testing.h"

namespace trainer_test {
namespace {

class RequestsTest : public TrainerTest {
 protected:
  // Leaves five rows in a fixed order: the three words of a round typed by the user, then two by
  // an impostor. The row indices, the targets 1, 1, 1, 0, 0 and the book size of 5 checked below
  // depend on it.
  void AddThreeAndTwo() {
    AddRound(kUser);
    ClickImpostor();
    AddWord(typing::word1, kImpostor);
    AddWord(typing::word2, kImpostor);
  }
};

TEST_F(RequestsTest, TheLearningRequestCarriesTheWholeBookInTheNetworksInputForm) {
  RunTrainer([&] {
    AddThreeAndTwo();
    platform::Message less;
    // Built directly and never sent, so the content is checked without the server taking part; the
    // protocol's own decoder then reads it back.
    ASSERT_OK_AND_ASSIGN(less, trainer::BuildLearnRequest(View().State().book,
                                                          View().State().nombre_neurones_entree));
    EXPECT_EQ(less.what, protocol::MSG_LEARN);
    const auto decoded = protocol::DecodeLearnRequest(less);
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    const protocol::LearnRequest& request = *decoded;
    EXPECT_EQ(request.learning_rate, 0.45);
    EXPECT_EQ(request.momentum_term, 0.9);
    EXPECT_EQ(request.tolerance, 0.01);
    EXPECT_EQ(request.owner, protocol::CLAVITO_SIG);
    EXPECT_EQ(request.layers, (std::vector<int32_t>{17, 8, 1}));
    ASSERT_EQ(request.inputs.size(), 5u);
    platform::type_code type = 0;
    int32_t items = 0;
    // The raw message is looked at beside the decoded request: one item per typed word, not one
    // long run of numbers.
    ASSERT_EQ(less.GetInfo(protocol::FIELD_INPUT_VALUES, &type, &items), platform::B_OK);
    EXPECT_EQ(type, platform::B_DOUBLE_TYPE);
    EXPECT_EQ(items, 5);
    for (int32_t k = 0; k < items; ++k) {
      std::span<const std::byte> item;
      ASSERT_EQ(less.FindData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, k, &item),
                platform::B_OK);
      // With 8-byte doubles an item is 17 * 8 = 136 bytes, the width of the first layer.
      EXPECT_EQ(item.size(), 17 * sizeof(double)) << "item " << k;
    }
    std::vector<double> outputs;
    for (const auto& output : request.outputs) outputs.push_back(output.at(0));
    // Targets keep the order of typing, so each one stays beside its input row: 1 for the user's
    // words, 0 for the impostor's.
    EXPECT_EQ(outputs, (std::vector<double>{1.0, 1.0, 1.0, 0.0, 0.0}));
    // A hold of 80 000 us and a gap of 120 000 us for the user, 210 000 us for an impostor.
    EXPECT_EQ(request.inputs[0][0], 0.8);
    // Microseconds are divided by 100 000: 120 000 becomes 1.2. Row 3, read next, is the first
    // impostor row, as rows 0 to 2 are the user's.
    EXPECT_EQ(request.inputs[0][2], 1.2);
    EXPECT_EQ(request.inputs[3][0], 2.1);
  });
}

TEST_F(RequestsTest, AHoldOf85000MicrosecondsIsSentAs085) {
  RunTrainer([&] {
    // The rhythm is in milliseconds, so 85 is a hold of 85 000 us. The value has a second decimal,
    // which a conversion rounding to tenths would lose.
    AddWord(typing::word1, Rhythm{85, 100});
    platform::Message less;
    // A book with a single user word is enough here: the builder does not ask for impostor words,
    // the launch does.
    ASSERT_OK_AND_ASSIGN(less, trainer::BuildLearnRequest(View().State().book, 17));
    const auto decoded = protocol::DecodeLearnRequest(less);
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    EXPECT_EQ(decoded->inputs.at(0).at(0), 0.85);
  });
}

TEST_F(RequestsTest, ALearningWithoutImpostorWordsIsRefusedAndNothingIsSent) {
  RunTrainer([&] {
    // Every text the progress window is given: one per wait.
    std::vector<platform::Message> working;
    // IsHidden() at the end would miss a window that was shown and hidden again; a recorded text
    // would reveal it.
    App().Session().ProgressWindow()->AddFilter(
        std::make_unique<MessageRecorder>(typing::MSG_PROGRESS_TEXT, &working));
    AddRound();
    // The button does not check for impostors, so the refusal has to come from the launch itself.
    ASSERT_TRUE(View().LaunchButton()->IsEnabled());
    alerts_.clear();
    Launch();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kNeedImpostors});
    EXPECT_FALSE(View().RequestPending());
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
    EXPECT_EQ(View().LaunchButton()->Label(), trainer::STR_ADD_ITEM);
    // The refusal keeps the three typed words, so the user only has to add impostor words and
    // launch again.
    EXPECT_EQ(View().State().book.Scheme(), 3);
    EXPECT_TRUE(View().State().book.UnPattern);
    Settle();
    EXPECT_TRUE(working.empty());
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
  });
}

TEST_F(RequestsTest, AStoppedServerIsReportedAndItsLateAnswerIsNotTakenForTheNextLearning) {
  // Read outside the lambda because the SIGCONT after RunTrainer needs it too: a failed ASSERT
  // leaves the lambda early, perhaps with the server still stopped.
  const pid_t server = pid_t(server_.Process().processId());
  RunTrainer([&] {
    std::vector<platform::Message> working;  // the progress window's texts: one per wait
    std::vector<platform::Message> learned;
    App().Session().ProgressWindow()->AddFilter(
        std::make_unique<MessageRecorder>(typing::MSG_PROGRESS_TEXT, &working));
    // Counts the answers that reach the application, including those that show no alert.
    App().AddFilter(std::make_unique<MessageRecorder>(protocol::MSG_LEARN_OK, &learned));
    AddThreeAndTwo();
    // SIGSTOP suspends the process without ending it, so the request stays unread until SIGCONT
    // instead of being lost.
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    alerts_.clear();
    Launch();
    // Nothing changed: the same book waits to be sent.
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kNotAnswering});
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
    EXPECT_EQ(View().LaunchButton()->Label(), trainer::STR_ADD_ITEM);
    EXPECT_TRUE(View().LaunchButton()->IsEnabled());
    EXPECT_TRUE(View().ClearButton()->IsEnabled());
    EXPECT_EQ(View().State().book.Scheme(), 5);
    EXPECT_TRUE(View().State().book.UnPattern);
    EXPECT_TRUE(App().Session().ProgressWindow()->IsHidden());
    // The server goes on and learns the request it had not read: that answer is no news.
    ASSERT_EQ(::kill(server, SIGCONT), 0);
    alerts_.clear();
    // Wait until the late answer has really arrived; otherwise the check for no alerts could pass
    // merely because it came too early.
    ASSERT_TRUE(WaitFor([&] { return learned.size() == 1; }));
    Settle();
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
    // The next launch learns with its busy window, and says so once.
    ASSERT_TRUE(LaunchLearning());
    // Two launches but one text: the unacknowledged launch never opened a wait. The two answers
    // are the late one and this learning's own.
    EXPECT_EQ(working.size(), 1u);
    EXPECT_EQ(learned.size(), 2u);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::LearningOK});
  });
  ::kill(server, SIGCONT);
}

TEST_F(RequestsTest, ASecondLaunchWhileTheFirstIsPendingIsNotSent) {
  RunTrainer([&] {
    // Every text the progress window is given: one per wait.
    std::vector<platform::Message> working;
    App().Session().ProgressWindow()->AddFilter(
        std::make_unique<MessageRecorder>(typing::MSG_PROGRESS_TEXT, &working));
    AddThreeAndTwo();
    // Both clicks are handled before the acknowledgement of the first can come back.
    View().LaunchButton()->Click();
    // Without a Settle() between the clicks, the second meets a request that is still pending.
    View().LaunchButton()->Click();
    Settle();
    ASSERT_TRUE(WaitFor([&] { return SawAlert(trainer::LearningOK); }));
    Settle();
    // A second learning would have recorded a second text and raised a second alert.
    EXPECT_EQ(working.size(), 1u);
    EXPECT_EQ(std::count(alerts_.begin(), alerts_.end(),
                         platform::gui::AlertContent{trainer::kAlertTitle, trainer::LearningOK,
                                                     {"Good !"}}),
              1);
  });
}

TEST_F(RequestsTest, TheTestSlotIsZeroedAfterATestRequestAcknowledgedOrNot) {
  for (bool serverRuns : {true, false}) {
    SCOPED_TRACE(serverRuns ? "acknowledged" : "server stopped");
    // Read again in each pass, for the server running at that time.
    const pid_t server = pid_t(server_.Process().processId());
    alerts_.clear();
    RunTrainer([&] {
      ASSERT_TRUE(LearnSmallBook());
      AddWord(typing::word3);
      // Shows that the slot was filled, so the zeros found later come from the launch.
      ASSERT_EQ(View().State().book.TestSlot()[0], 80000);
      if (!serverRuns) {
        // Stopped only now, because LearnSmallBook() needs the server's answer.
        ASSERT_EQ(::kill(server, SIGSTOP), 0);
      }
      alerts_.clear();
      Launch();
      if (!serverRuns) {
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kNotAnswering});
        ::kill(server, SIGCONT);
      }
      const auto& slot = View().State().book.TestSlot();
      EXPECT_TRUE(std::all_of(slot.begin(), slot.end(), [](int32_t v) { return v == 0; }));
      // Even an unacknowledged test leaves the learning valid: only the slot is cleared, and the
      // book needs no new learning.
      EXPECT_FALSE(View().State().book.UnPattern);
      EXPECT_TRUE(View().State().LearnOK);
      // The result is not checked: this only gives a pending test answer time to come in before
      // the run ends.
      WaitFor([&] { return !App().Session().WaitingForAnswer(); });
    });
  }
}

}  // namespace
}  // namespace trainer_test

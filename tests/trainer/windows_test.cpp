// The main window: status line, step colours, the test-phase look, the refusal without a
// stored network, and the button rules of the view.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include "platform/gui/test_keys.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/bus/own_request.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/window_codes.h"

namespace trainer_test {
namespace {

using trainer::color;
using trainer::color2;

class WindowsTest : public TrainerTest {
 protected:
  // Which of steps 1 to 4 are highlighted (number and text both).
  std::vector<bool> Highlighted() {
    std::vector<bool> lit;
    for (int i = 0; i < 4; ++i) {
      const bool number = Window().StepNumber(i)->TextColor() == color;
      const bool text = Window().StepText(i)->TextColor() == color;
      EXPECT_EQ(number, text) << "step " << i + 1;
      lit.push_back(text);
    }
    return lit;
  }
  void PostCounts(int32_t scheme, int32_t impostors) {
    platform::Message counts(typing::MSG_STATUS_BAR);
    counts.AddInt32("Scheme", scheme);
    counts.AddInt32("Impostors", impostors);
    Window().PostMessage(std::move(counts));
    Settle();
  }
};

TEST_F(WindowsTest, TheStatusLineAndStepColoursFollowEachStoredWord) {
  RunTrainer([&] {
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false, false}));
    struct Step {
      const char* word;
      const char* status;
      std::vector<bool> lit;
    };
    const Step steps[] = {
        {typing::word1, "# of words : You = 1 Impostors = 0", {false, true, false, false}},
        {typing::word2, "# of words : You = 2 Impostors = 0", {false, false, true, false}},
        {typing::word3, "# of words : You = 3 Impostors = 0", {true, false, false, true}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.word);
      AddWord(step.word);
      EXPECT_EQ(Window().StatusLine()->Text(), step.status);
      EXPECT_EQ(Highlighted(), step.lit);
    }
    EXPECT_TRUE(View().ImpostorCheckBox()->IsEnabled());
    EXPECT_TRUE(View().LaunchButton()->IsEnabled());
    EXPECT_TRUE(View().ClearButton()->IsEnabled());
    // "Record Impostor" in the middle of a round: the first word again, step 1 lit.
    AddWord(typing::word1);
    ClickImpostor();
    EXPECT_EQ(View().State().word_number, 0);
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, false, false, true}));
  });
}

TEST_F(WindowsTest, CountsWithoutUserPatternsDimStepFourAndDisableImpostors) {
  RunTrainer([&] {
    AddRound();
    ASSERT_TRUE(View().ImpostorCheckBox()->IsEnabled());
    PostCounts(0, 0);
    EXPECT_EQ(Highlighted()[3], false);
    EXPECT_FALSE(View().ImpostorCheckBox()->IsEnabled());
    EXPECT_EQ(Window().StatusLine()->Text(), "# of words : You = 0 Impostors = 0");
  });
}

TEST_F(WindowsTest, TheTestPhaseLightsEveryStepAndShowsTheTestingInstruction) {
  RunTrainer([&] {
    ASSERT_TRUE(LearnSmallBook());
    EXPECT_EQ(Highlighted(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(Window().StepNumber(3)->Text(), "");
    EXPECT_EQ(Window().StepText(3)->Text(), trainer::kTestStep4);
    EXPECT_EQ(View().TestCheckBox()->Value(), 1);
    EXPECT_FALSE(View().TestCheckBox()->IsEnabled());
    EXPECT_EQ(View().LaunchButton()->Label(), trainer::kLaunchTestLabel);
    EXPECT_EQ(View().ClearButton()->Label(), trainer::kToLearnLabel);
  });
}

// Each step's text is laid out in as many lines as it has: no word of it (the test phase's
// "EXECUTE") is wrapped onto a line of its own, in either phase.
TEST_F(WindowsTest, NoStepTextWrapsALineInEitherPhase) {
  RunTrainer([&] {
    for (int32_t flag : {1, 0, 1}) {
      SCOPED_TRACE(flag == 0 ? "learning phase" : "test phase");
      platform::Message steps(typing::MSG_SET_STEPS);
      steps.AddInt32("Flag", flag);
      Window().PostMessage(std::move(steps));
      Settle();
      for (int i = 0; i < 4; ++i) {
        auto* edit = static_cast<QTextEdit*>(Window().StepText(i)->Widget());
        QTextDocument* document = edit->document();
        document->documentLayout()->documentSize();  // lays the text out
        int laidOut = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
          laidOut += block.layout()->lineCount();
        EXPECT_EQ(laidOut, document->blockCount())
            << "step " << i + 1 << ": " << Window().StepText(i)->Text();
      }
    }
  });
}

TEST_F(WindowsTest, TestingIsRefusedUntilANetworkIsStoredAndThenAllowed) {
  struct Case {
    const char* name;
    bool learnFirst;
  };
  for (const Case& c : {Case{"no network", false}, Case{"network stored", true}}) {
    SCOPED_TRACE(c.name);
    start_choice_ = 0;  // "Test typing style"
    alerts_.clear();
    RunTrainer([&] {
      Settle();
      if (!c.learnFirst) {
        EXPECT_TRUE(SawAlert(trainer::STR_TEST_PATTERN_FALSE));
        EXPECT_EQ(View().TestCheckBox()->Value(), 0);
        EXPECT_EQ(Window().StepNumber(3)->Text(), "4-");
        // Learn now, so that the next start finds the network.
        start_choice_ = 1;
        ASSERT_TRUE(LearnSmallBook());
      } else {
        EXPECT_FALSE(SawAlert(trainer::STR_TEST_PATTERN_FALSE));
        EXPECT_EQ(View().TestCheckBox()->Value(), 1);
        EXPECT_EQ(Window().StepText(3)->Text(), trainer::kTestStep4);
      }
    });
  }
}

TEST_F(WindowsTest, TheButtonRulesOfTheLearningAndTestPhases) {
  RunTrainer([&] {
    auto* add = View().AddButton();
    auto* launch = View().LaunchButton();
    auto* field = View().WordField();
    // At start: add is the default but disabled, launch disabled, impostors disabled.
    EXPECT_TRUE(add->IsDefault());
    EXPECT_FALSE(add->IsEnabled());
    EXPECT_FALSE(launch->IsEnabled());
    EXPECT_FALSE(View().ImpostorCheckBox()->IsEnabled());
    // The first letter enables add and keeps it default.
    Type("p", 3000);
    EXPECT_TRUE(add->IsEnabled());
    EXPECT_TRUE(add->IsDefault());
    platform::gui::test::SendKeyDown(field, Qt::Key_Backspace, "", 3500);
    platform::gui::test::SendKeyUp(field, Qt::Key_Backspace, "", 3550);
    Settle();
    EXPECT_EQ(field->Text(), "");
    EXPECT_FALSE(add->IsEnabled());
    Type("pinecres", 4000);
    Type("t", 9000);
    PressEnter(10000);
    // One pattern: launch is disabled and never the default in the learning phase, so Enter
    // in the empty field does nothing.
    ASSERT_EQ(View().State().book.Scheme(), 1);
    EXPECT_FALSE(launch->IsDefault());
    EXPECT_FALSE(launch->IsEnabled());
    alerts_.clear();
    PressEnter(11000);
    EXPECT_TRUE(alerts_.empty());
    EXPECT_FALSE(View().RequestPending());
    EXPECT_EQ(View().State().book.Scheme(), 1);
    // Three words: launch is enabled, and still a stray Enter in the empty field launches
    // nothing.
    AddWord(typing::word2);
    AddWord(typing::word3);
    ASSERT_TRUE(launch->IsEnabled());
    EXPECT_FALSE(launch->IsDefault());
    PressEnter(60000);
    Settle();
    EXPECT_TRUE(alerts_.empty());
    EXPECT_FALSE(View().RequestPending());
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
    // The test phase: a stored test pattern disables the field until "Launch Test".
    ClickImpostor();
    AddWord(typing::word1, kImpostor);
    AddWord(typing::word2, kImpostor);
    ASSERT_TRUE(LaunchLearning());
    EXPECT_TRUE(field->IsEnabled());
    AddWord(typing::word1);
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_TRUE(launch->IsEnabled());
    EXPECT_TRUE(launch->IsDefault());
    Launch();
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_FALSE(launch->IsEnabled());
    WaitFor([&] { return !App().Session().WaitingForAnswer(); });
  });
}

}  // namespace
}  // namespace trainer_test

namespace trainer_test {
namespace {

// The progress window sits over the main window's content, centred on it, and never over
// its menu bar: also after the main window was moved.
TEST_F(WindowsTest, TheProgressWindowIsCentredOnTheMainWindowsContentBelowItsMenuBar) {
  RunTrainer([&] {
    for (const platform::Rect& place : {platform::Rect{60, 60, 0, 0}, platform::Rect{300, 200, 0, 0}}) {
      SCOPED_TRACE(std::to_string(place.left) + ", " + std::to_string(place.top));
      Window().MoveTo(place.left, place.top);
      // The progress window shows for a request in flight.
      AcknowledgeRequest(trainer::RequestKind::kLearn);
      const platform::Rect main = Window().Frame();
      const platform::Rect progress = App().Session().ProgressWindow()->Frame();
      ASSERT_FALSE(App().Session().ProgressWindow()->IsHidden());
      const float menuBottom = main.top + Window().Bar()->Frame().bottom;
      EXPECT_GT(progress.top, menuBottom);
      EXPECT_LE(progress.bottom, main.bottom);
      const float contentMiddle = (menuBottom + 1 + main.bottom) / 2;
      EXPECT_NEAR((progress.top + progress.bottom) / 2, contentMiddle, 1);
      EXPECT_NEAR((progress.left + progress.right) / 2, (main.left + main.right) / 2, 1);
      App().Session().ProgressWindow()->Hide();
    }
  });
}

}  // namespace
}  // namespace trainer_test

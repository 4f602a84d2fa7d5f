// Closing the main window (Window > Close, Ctrl+W) ends the trainer in every state it can be
// closed in: the auxiliary windows (Rhythm, progress) never keep it running, and an alert on
// screen takes its answer first.
#include <string>

#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer/temp_window.h"
#include "trainer_fixture.h"

namespace trainer_test {
namespace {

enum class State {
  kLearningPhase,
  kRhythmWindowShown,  // after a learning: the test phase, with the Rhythm window
  kRhythmWindowHidden,
  kProgressWindowShown,
  kProgressWindowClosed,  // its own close box instead of the main window's
  // The close comes while the main window's own alert (the clear question) is up: the
  // alert takes its answer first.
  kAlertOnScreen,
};

struct Closing {
  const char* name;
  State state;
};

class ClosingTest : public TrainerTest, public ::testing::WithParamInterface<Closing> {
 protected:
  void CloseMainWindow() { Window().PostMessage(platform::B_QUIT_REQUESTED); }
};

TEST_P(ClosingTest, ClosingTheMainWindowEndsTheTrainer) {
  const State state = GetParam().state;
  if (state == State::kAlertOnScreen) {
    while_alert_shown_ = [this](const platform::gui::AlertContent& alert) {
      if (alert.text != trainer::kClearQuestion) return;
      CloseMainWindow();
      Settle();
    };
  }
  const bool ended = RunTrainerUntilItEnds([&] {
    switch (state) {
      case State::kLearningPhase:
        AddRound();
        break;
      case State::kAlertOnScreen:
        AddRound();
        View().ClearButton()->Click();
        return;  // closed while the question was up
      case State::kRhythmWindowShown:
      case State::kRhythmWindowHidden:
        ASSERT_TRUE(LearnSmallBook());
        ASSERT_TRUE(WaitFor([&] { return Window().Rhythm() != nullptr && !Window().Rhythm()->IsHidden(); }));
        if (state == State::kRhythmWindowHidden) {
          Window().Rhythm()->PostMessage(platform::B_QUIT_REQUESTED);
          ASSERT_TRUE(WaitFor([&] { return Window().Rhythm()->IsHidden(); }));
        }
        break;
      case State::kProgressWindowShown:
      case State::kProgressWindowClosed:
        AddRound();
        AcknowledgeRequest(trainer::RequestKind::kLearn);
        ASSERT_TRUE(WaitFor([&] {
          trainer::TempWindow* progress = App().Session().ProgressWindow();
          return progress != nullptr && !progress->IsHidden();
        }));
        if (state == State::kProgressWindowClosed) {
          App().Session().ProgressWindow()->PostMessage(platform::B_QUIT_REQUESTED);
          return;
        }
        break;
    }
    CloseMainWindow();
  });
  EXPECT_TRUE(ended) << "the trainer still ran 60 s after its main window was closed";
  EXPECT_TRUE(platform::roster::OwnerOf(protocol::CLAVITO_SIG).empty());
  if (state == State::kAlertOnScreen) {
    EXPECT_TRUE(SawAlert(trainer::kClearQuestion));
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, ClosingTest,
    ::testing::Values(Closing{"LearningPhase", State::kLearningPhase},
                      Closing{"RhythmWindowShown", State::kRhythmWindowShown},
                      Closing{"RhythmWindowHidden", State::kRhythmWindowHidden},
                      Closing{"ProgressWindowShown", State::kProgressWindowShown},
                      Closing{"ProgressWindowClosed", State::kProgressWindowClosed},
                      Closing{"AlertOnScreen", State::kAlertOnScreen}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trainer_test

// The step-up login of adaptive recognition in real windows, typed with the timings of real
// typists (data/step_up_typists.tsv): the trainer, in adaptive mode, enrols one typist against
// two others and learns; its test phase, unsure after a first typing, asks for the next word
// and then grants; in the editor's login window an unsure typing asks for the next word, a
// login of an impostor is refused after two or three typings and counts once toward the
// lock-out, and one of the user is granted after two or three.
//
// The outcome of every typing is known before it is sent: once the network is learned, the
// test scores each candidate typing with the programs' own code (the profile and the network
// file of the store, the adaptive inputs and the score), picks the typings of each login and
// the profile's threshold that keep every running mean well inside where it must lie (the
// threshold in the middle of those that do), writes that threshold into the profile before the
// login's first typing (the programs read the profile at each typing and keep it for the rest
// of the login), and before each Enter checks, on the rhythm the X server stamped, that the
// typing still gives the planned step; a typing that does not is erased and typed again.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adaptive_fixture.h"
#include "typing/practice_words.h"
#include "typing/step_up_text.h"

namespace e2e {
namespace {

// Who the rows of the data file are.
constexpr const char* kUserSubject = "s021";
constexpr size_t kEnrolledUserRows = 12;  // the user's first rows: the enrolment
const std::vector<std::string> kEnrolmentImpostors = {"s020", "s051"};
constexpr size_t kRowsPerEnrolmentImpostor = 6;

class StepUpLogin : public AdaptiveScenario {
 protected:
  StepUpLogin() : AdaptiveScenario(STEP_UP_TYPISTS_FILE) {}

  // The trainer in adaptive mode records the user's first rows and the enrolment impostors'
  // rows, the practice words in turn, and learns (a first sitting: it says so).
  void Enrol() {
    const std::vector<const RealTyping*> user = Rows(kUserSubject, 0, kEnrolledUserRows);
    ASSERT_EQ(user.size(), kEnrolledUserRows);
    std::vector<const RealTyping*> impostors;
    for (const std::string& impostor : kEnrolmentImpostors) {
      const std::vector<const RealTyping*> rows = Rows(impostor, 0, kRowsPerEnrolmentImpostor);
      ASSERT_EQ(rows.size(), kRowsPerEnrolmentImpostor);
      impostors.insert(impostors.end(), rows.begin(), rows.end());
    }
    ASSERT_NE(EnrolFirstSitting(user, impostors), nullptr);
  }

  // Scores the typings that were not enrolled with the learned network, and plans a granted
  // login of the user's typings and a refused one of the login impostors' (every subject but
  // the enrolled ones).
  void PlanLogins() {
    std::string why;
    scorer_ = Scorer::OfStoredNetwork(&why);
    ASSERT_NE(scorer_, nullptr) << why;
    const std::vector<const RealTyping*> enrolled = Rows(kUserSubject, 0, kEnrolledUserRows);
    std::vector<ScoredTyping> user, impostors;
    std::ostringstream scores;
    for (const RealTyping& typing : typings_) {
      if (std::find(enrolled.begin(), enrolled.end(), &typing) != enrolled.end()) continue;
      if (std::find(kEnrolmentImpostors.begin(), kEnrolmentImpostors.end(), typing.subject) !=
          kEnrolmentImpostors.end())
        continue;
      const ScoredTyping scored{&typing, scorer_->Score(typing.rhythm)};
      (typing.subject == kUserSubject ? user : impostors).push_back(scored);
      scores << "  " << typing.Name() << ": " << scored.score << "\n";
    }
    std::printf("scores of the typings to try:\n%s", scores.str().c_str());
    const std::optional<LoginPlan> granted = PlanLogin(user, true);
    const std::optional<LoginPlan> refused = PlanLogin(impostors, false);
    ASSERT_TRUE(granted.has_value()) << "the user's typings give no granted login by two or three; scores:\n"
                                     << scores.str();
    ASSERT_TRUE(refused.has_value()) << "the impostors' typings give no refused login by two or three; scores:\n"
                                     << scores.str();
    granted_ = *granted;
    refused_ = *refused;
    std::printf("%s\n%s\n", granted_.Describe().c_str(), refused_.Describe().c_str());
  }

  // The trainer's test of the granted plan: each typing but the last asks for the next word
  // (an alert), the last is granted.
  void TestInTrainerByTypings(LoginPlan& plan) {
    ASSERT_NO_FATAL_FAILURE(UseThresholdOf(plan));
    std::vector<double> margins;
    std::string word = typing::word1;
    for (size_t k = 0; k < plan.typings.size(); ++k) {
      WaitForControls(kTrainerTitle,
                      [](const WindowControls& c) { return c.Enabled(kWordField) && !c.Enabled(kLaunchButton); });
      ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
      ASSERT_NO_FATAL_FAILURE(TypeAsPlanned(word, plan, k, &margins));
      const size_t mark = session_->Controls().Count();
      ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
      const WindowControls stored = WaitForControls(
          kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton) && !c.Enabled(kWordField); },
          mark);
      ASSERT_NO_FATAL_FAILURE(Click(stored, kLaunchButton));
      if (k + 1 == plan.typings.size()) break;
      word = typing::NextPracticeWord(word);
      const Alert unsure = ExpectAlert(typing::AnotherTypingText(word));
      if (k == 0) {
        const std::optional<WindowId> main = session_->Display().FindWindow(kTrainerTitle);
        ASSERT_TRUE(main.has_value());
        ShotOfWindows("trainer-not-sure", {*main, unsure.window});
      }
      ASSERT_NO_FATAL_FAILURE(AnswerAlert(unsure, "OK"));
    }
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kGranted), "Good Boy !"));
  }

  LoginPlan granted_;
  LoginPlan refused_;
};

TEST_F(StepUpLogin, AnUnsureTypingAsksForTheNextWordAndALoginOfSeveralTypingsCountsOnce) {
  ASSERT_NO_FATAL_FAILURE(SwitchAdaptiveRecognitionOn());
  ASSERT_NO_FATAL_FAILURE(Enrol());
  ASSERT_NO_FATAL_FAILURE(PlanLogins());

  // The trainer's test phase: "Not sure yet" with the next word, then "Hello Master !".
  ASSERT_NO_FATAL_FAILURE(TestInTrainerByTypings(granted_));

  // The editor: a login refused after two or three typings counts once.
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(FocusWindow(kLoginTitle), 0u);
  ASSERT_NO_FATAL_FAILURE(UseThresholdOf(refused_));
  ASSERT_NO_FATAL_FAILURE(LogInByTypings(refused_, "scribio-not-sure", true));
  const Alert denied = ExpectAlert(kDenied);
  EXPECT_EQ(LoginTries(), kTriesAfterOneRefusal);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(denied, "OK !"));

  // Then one granted after two or three typings: the first document opens.
  ASSERT_NO_FATAL_FAILURE(UseThresholdOf(granted_));
  ASSERT_NO_FATAL_FAILURE(LogInByTypings(granted_, "scribio-not-sure-user", false));
  const WindowId document = FocusWindow(kFirstDocumentTitle);
  ASSERT_NE(document, 0u);
  EXPECT_FALSE(session_->Display().FindWindow(kLoginTitle).has_value()) << "the login window stayed";
  EXPECT_EQ(LoginTries(), kTriesAfterAGrant);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "q"), platform::B_OK);
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace e2e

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
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adaptive_fixture.h"
#include "typing/practice_words.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/step_up_text.h"

namespace e2e {
namespace {

// Who the rows of the data file are.
constexpr const char* kUserSubject = "s021";
constexpr size_t kEnrolledUserRows = 12;  // the user's first rows: the enrolment
const std::vector<std::string> kEnrolmentImpostors = {"s020", "s051"};
constexpr size_t kRowsPerEnrolmentImpostor = 6;

class StepUpLogin : public AdaptiveScenario, public ::testing::WithParamInterface<recognition::Strictness> {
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

  // The trainer's "Strict login" item (Window menu: "About...", "Adaptive recognition",
  // "Strict login"): the profile then holds the strict strictness and the threshold it
  // re-derives from the profile's rows, with the same network.
  void ChooseStrictLogin() {
    const std::string path = typing::CurrentProfilePath();
    platform::Result<std::optional<recognition::RecognitionProfile>> before = recognition::LoadProfile(path);
    ASSERT_TRUE(before.ok() && before->has_value()) << before.status().message();
    ASSERT_EQ((*before)->strictness, recognition::Strictness::kNormal);
    const WindowId trainer = FocusWindow(kTrainerTitle);
    ASSERT_NE(trainer, 0u);
    const std::optional<ScreenRect> frame = session_->Display().Geometry(trainer);
    ASSERT_TRUE(frame.has_value());
    session_->Display().Click(frame->x + 16, frame->y + 10);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(session_->Keys().Press("Down"), platform::B_OK);
    Shot("clavito-strict-login-item");
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
    std::optional<recognition::RecognitionProfile> after;
    EXPECT_TRUE(WaitUntil(
        [&] {
          platform::Result<std::optional<recognition::RecognitionProfile>> loaded = recognition::LoadProfile(path);
          if (!loaded.ok() || !loaded->has_value()) return false;
          after = **loaded;
          return after->strictness == recognition::Strictness::kStrict;
        },
        10s))
        << "the profile did not become strict";
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->networks, (*before)->networks);
    EXPECT_DOUBLE_EQ(after->threshold, recognition::EnrolmentThreshold(after->book, after->figures,
                                                                       recognition::Strictness::kStrict));
    EXPECT_GT(after->threshold, (*before)->threshold);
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

  // The first `count` typings of the plan in the editor's login window, each unsure: after
  // each, the window takes the next word, and no alert came.
  void TypeUnsureTypings(const LoginPlan& plan, size_t count) {
    ASSERT_LT(count, plan.typings.size());
    WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); });
    ASSERT_NE(FocusWindow(kLoginTitle), 0u);
    std::vector<double> margins;
    std::string word = typing::word1;
    for (size_t k = 0; k < count; ++k) {
      ASSERT_NO_FATAL_FAILURE(TypeAsPlanned(word, plan, k, &margins));
      const size_t alertsBefore = session_->Alerts().All().size();
      const size_t mark = session_->Controls().Count();
      ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
      ASSERT_NO_FATAL_FAILURE(WaitUntilReadyAgain(mark));
      EXPECT_EQ(session_->Alerts().All().size(), alertsBefore) << "typing " << k + 1 << " was decided";
      word = typing::NextPracticeWord(word);
    }
  }

  LoginPlan granted_;
  LoginPlan refused_;
};

TEST_P(StepUpLogin, AnUnsureTypingAsksForTheNextWordAndALoginOfSeveralTypingsCountsOnce) {
  ASSERT_NO_FATAL_FAILURE(SwitchAdaptiveRecognitionOn());
  ASSERT_NO_FATAL_FAILURE(Enrol());
  if (GetParam() == recognition::Strictness::kStrict) {
    ASSERT_NO_FATAL_FAILURE(ChooseStrictLogin());
  }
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

// A login left at "Not sure yet" counts one refusal, written before the window asks for the
// next word: closing the login window there, or killing the editor (SIGKILL) and starting it
// again, gives no free try; with three typings planned, also at the second "Not sure yet".
TEST_F(StepUpLogin, ALoginLeftAtNotSureYetCountsOneRefusal) {
  ASSERT_NO_FATAL_FAILURE(SwitchAdaptiveRecognitionOn());
  ASSERT_NO_FATAL_FAILURE(Enrol());
  ASSERT_NO_FATAL_FAILURE(PlanLogins());
  ASSERT_NO_FATAL_FAILURE(UseThresholdOf(refused_));
  const auto tries = [](int refusals) {
    return "refusals " + std::to_string(refusals) + "\nlocked_until_ms 0\n";
  };
  struct Leaving {
    const char* how;
    size_t unsure_typings;
  };
  std::vector<Leaving> leavings{{"close", 1}, {"kill", 1}};
  if (refused_.typings.size() == 3) leavings.push_back({"kill", 2});
  int refusals = 0;
  for (const Leaving& leaving : leavings) {
    SCOPED_TRACE(std::string(leaving.how) + " at \"Not sure yet\" number " + std::to_string(leaving.unsure_typings));
    Program* editor = session_->Launch(SCRIBIO_EXE);
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeUnsureTypings(refused_, leaving.unsure_typings));
    EXPECT_EQ(LoginTries(), tries(++refusals));
    if (std::string(leaving.how) == "close") {
      Shot("left-at-not-sure-yet", FocusWindow(kLoginTitle));
      const WindowControls login = WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
      ASSERT_NO_FATAL_FAILURE(Click(login, kLaunchButton));  // "Close"
      EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
    } else {
      ASSERT_EQ(::kill(pid_t(editor->Pid()), SIGKILL), 0);
      EXPECT_EQ(editor->WaitForExit(), std::nullopt);  // killed: no exit code
      EXPECT_FALSE(editor->Running());
    }
    EXPECT_EQ(LoginTries(), tries(refusals));
  }
  // The next start goes on from the count: the first typing of a new login is unsure again
  // and counts one more.
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(TypeUnsureTypings(refused_, 1));
  EXPECT_EQ(LoginTries(), tries(++refusals));
  const WindowControls login = WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
  ASSERT_NO_FATAL_FAILURE(Click(login, kLaunchButton));
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(LoginTries(), tries(refusals));
}

INSTANTIATE_TEST_SUITE_P(Strictness, StepUpLogin,
                         ::testing::Values(recognition::Strictness::kNormal, recognition::Strictness::kStrict),
                         [](const auto& info) {
                           return std::string(info.param == recognition::Strictness::kStrict ? "Strict" : "Normal");
                         });

}  // namespace
}  // namespace e2e

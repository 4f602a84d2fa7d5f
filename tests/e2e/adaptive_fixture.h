#pragma once
// The steps of the scenarios of adaptive recognition with real typists' timings, shared by
// their files: adaptive recognition switched on, a first sitting recorded and learned in the
// trainer, a login planned from the stored network (real_typists.h) and typed as planned in
// the trainer or the editor, the editor's tries file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/query.h"
#include "real_typists.h"
#include "scenario_fixture.h"
#include "store/schema.h"
#include "typing/practice_words.h"
#include "typing/recognition_choice.h"
#include "typing/recognition/profile_file.h"
#include "typing/step_up_text.h"
#include "typing/stored_network.h"

namespace e2e {

inline constexpr const char* kTriesAfterOneRefusal = "refusals 1\nlocked_until_ms 0\n";
inline constexpr const char* kTriesAfterAGrant = "refusals 0\nlocked_until_ms 0\n";
inline constexpr const char* kFirstSittingAdvice =
    "Your typing changes from day to day.\nStart Clavito again on another day, and again on a third one,\n"
    "to add your words: the login will know you more reliably.";

class AdaptiveScenario : public Scenario {
 protected:
  // `typistsFile`: the data file of the scenario's typists.
  explicit AdaptiveScenario(std::string typistsFile) : typists_file_(std::move(typistsFile)) {}

  void SetUp() override {
    Scenario::SetUp();
    if (HasFatalFailure()) return;
    // The library code run here finds the profile and the store where the programs do.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      qputenv(name, session_->Environment().value(name).toLocal8Bit());
    platform::SetQueryDirectory(store::StoreDirectory());
    typings_ = ReadTypings(typists_file_);
    ASSERT_FALSE(typings_.empty()) << "cannot read " << typists_file_;
  }

  // Adaptive recognition on, before the trainer starts.
  void SwitchAdaptiveRecognitionOn() {
    const QString folder = session_->Environment().value("XDG_CONFIG_HOME") + "/clavito";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + "/settings");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("adaptive_recognition on\n");
  }

  // `count` rows of `subject` from its `first` one (of the session `session`, 0: any).
  std::vector<const RealTyping*> Rows(const std::string& subject, size_t first, size_t count, int session = 0) const {
    std::vector<const RealTyping*> rows;
    for (const RealTyping& typing : typings_)
      if (typing.subject == subject && (session == 0 || typing.session == session)) rows.push_back(&typing);
    if (first >= rows.size()) return {};
    rows.erase(rows.begin(), rows.begin() + long(first));
    if (rows.size() > count) rows.resize(count);
    return rows;
  }

  // Adds each row to the trainer's book, the practice words in turn from the `*word`-th.
  void AddTrainerRows(const std::vector<const RealTyping*>& rows, size_t* word) {
    for (const RealTyping* row : rows)
      ASSERT_NO_FATAL_FAILURE(AddTrainerWord(kWords[(*word)++ % kWords.size()], row->rhythm, row->Name()));
  }

  // "Launch Learning" once it is on, again while the learning does not converge; the alert
  // that ends the learning.
  Alert LaunchLearning() {
    const WindowControls ready =
        WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
    return LaunchLearningUntilLearned(ready);
  }

  // The trainer in adaptive mode, started with an empty store, records `user`'s rows and then
  // `impostors`' rows, the practice words in turn, and learns (a first sitting: it says so);
  // the Rhythm window then shows. The trainer's program.
  Program* EnrolFirstSitting(const std::vector<const RealTyping*>& user,
                             const std::vector<const RealTyping*>& impostors) {
    Program* trainer = session_->Launch(CLAVITO_EXE);
    EXPECT_NE(trainer, nullptr);
    if (trainer == nullptr) return nullptr;
    AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles");
    EXPECT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
    if (FocusWindow(kTrainerTitle) == 0) return nullptr;
    WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Find(kWordField) != nullptr; });
    size_t word = 0;
    AddTrainerRows(user, &word);
    if (HasFatalFailure()) return nullptr;
    const WindowControls enrolled = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
      return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton);
    });
    EXPECT_TRUE(ClickAndWaitForTick(session_->Display(), enrolled, kImpostorBox));
    FocusWordField(kTrainerTitle);
    AddTrainerRows(impostors, &word);
    if (HasFatalFailure()) return nullptr;
    AnswerAlert(LaunchLearning(), "Good !");
    const Alert sittings = ExpectAlert(kFirstSittingAdvice);
    const QImage screenBefore = session_->Display().Capture();
    AnswerAlert(sittings, "OK");
    EXPECT_NE(WaitForRhythmWindow(screenBefore), 0u);
    return trainer;
  }

  // Scores `candidates` with the stored network and plans a login of them that grants or that
  // refuses; `scores` gets every candidate's score, one per line.
  std::optional<LoginPlan> PlanFrom(const std::vector<const RealTyping*>& candidates, bool grants,
                                    std::string* scores) {
    std::string why;
    scorer_ = Scorer::OfStoredNetwork(&why);
    EXPECT_NE(scorer_, nullptr) << why;
    if (scorer_ == nullptr) return std::nullopt;
    std::vector<ScoredTyping> scored;
    std::ostringstream listed;
    for (const RealTyping* typing : candidates) {
      scored.push_back({typing, scorer_->Score(typing->rhythm)});
      listed << "  " << typing->Name() << ": " << scored.back().score << "\n";
    }
    *scores += listed.str();
    return PlanLogin(scored, grants);
  }

  // Writes the login's threshold into the user's profile (through its own writer, so that it
  // stays a valid profile) before the program reads it for the login's first typing; the plan
  // takes the threshold as read back.
  void UseThresholdOf(LoginPlan& plan) {
    const std::string path = typing::CurrentProfilePath();
    platform::Result<std::optional<recognition::RecognitionProfile>> loaded = recognition::LoadProfile(path);
    ASSERT_TRUE(loaded.ok() && loaded->has_value()) << loaded.status().message();
    recognition::RecognitionProfile profile = **loaded;
    profile.threshold = plan.threshold;
    const platform::Status saved = recognition::SaveProfile(path, profile);
    ASSERT_TRUE(saved.ok()) << saved.message();
    loaded = recognition::LoadProfile(path);
    ASSERT_TRUE(loaded.ok() && loaded->has_value()) << loaded.status().message();
    plan.threshold = (*loaded)->threshold;
  }

  // Types `word` in the rhythm of the plan's typing `k` (from 0) into the focused field until
  // the rhythm the X server stamped puts the running mean where the plan wants it, with the
  // margins `earlier` of the login's earlier typings as the window saw them; adds its margin.
  void TypeAsPlanned(const std::string& word, const LoginPlan& plan, size_t k, std::vector<double>* earlier) {
    const RealTyping& typing = *plan.typings[k].typing;
    const MeanRange wanted = WantedMean(k + 1, plan.typings.size(), plan.grants, kStampedClearance);
    double sum = 0.0;
    for (double margin : *earlier) sum += margin;
    std::ostringstream tries;
    for (int attempt = 0; attempt < kTypingAttempts; ++attempt) {
      TypingReport report;
      ASSERT_EQ(session_->Keys().Type(word, typing.rhythm, &report), platform::B_OK) << word;
      if (LargestDifferenceMs(report.stamped, typing.rhythm) >= 0) {
        const double margin = scorer_->Score(report.stamped) - plan.threshold;
        if (wanted.Holds((sum + margin) / double(k + 1))) {
          std::printf("typing %zu of the %s login: margin %.4f (planned %.4f), %d ms off the plan\n", k + 1,
                      plan.grants ? "granted" : "refused", margin, plan.typings[k].score - plan.threshold,
                      LargestDifferenceMs(report.stamped, typing.rhythm));
          earlier->push_back(margin);
          return;
        }
        tries << " " << margin;
        std::printf("typing %zu of the %s login typed again: margin %.4f as stamped\n", k + 1,
                    plan.grants ? "granted" : "refused", margin);
      } else {
        tries << " (not stamped)";
      }
      ASSERT_EQ(session_->Keys().Press("BackSpace"), platform::B_OK);
    }
    FAIL() << plan.Describe() << ": typing " << k + 1 << " (" << typing.Name()
           << ") did not reach the window as planned; its margins as stamped:" << tries.str();
  }

  // The login window's field is usable again after a typing was sent: the line that took it
  // away for the wait, then the one that gives it back.
  void WaitUntilReadyAgain(size_t mark) {
    const std::optional<size_t> sending = session_->Controls().WaitForLine(
        kLoginTitle, [](const WindowControls& c) { return !c.Enabled(kWordField); }, mark);
    ASSERT_TRUE(sending.has_value()) << "the login window did not send the typing";
    const std::optional<size_t> ready = session_->Controls().WaitForLine(
        kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); }, *sending + 1);
    ASSERT_TRUE(ready.has_value()) << "the login window did not take another typing";
  }

  // The editor's login of a plan: each typing but the last asks for the next word, which the
  // window's instruction names (`shot`: its picture after the first typing); the last is sent
  // and decides. With `wrongWord`, another word than the one asked for is tried first: it is
  // refused with the text that names the right one. With `abandonAfter`, the login stops once
  // that many typings were sent and the window asks for the next word.
  void LogInByTypings(const LoginPlan& plan, const char* shot, bool wrongWord,
                      size_t abandonAfter = std::numeric_limits<size_t>::max()) {
    WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); });
    const WindowId login = FocusWindow(kLoginTitle);
    ASSERT_NE(login, 0u);
    const QRect instruction(14, 154, 188, 33);  // the last line of the words' box
    const QImage usual = session_->Display().Capture(login).copy(instruction);
    std::vector<double> margins;
    std::string word = typing::word1;
    for (size_t k = 0;; ++k) {
      ASSERT_NO_FATAL_FAILURE(TypeAsPlanned(word, plan, k, &margins));
      if (k + 1 == plan.typings.size()) break;
      const size_t alertsBefore = session_->Alerts().All().size();
      const size_t mark = session_->Controls().Count();
      ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
      ASSERT_NO_FATAL_FAILURE(WaitUntilReadyAgain(mark));
      EXPECT_EQ(session_->Alerts().All().size(), alertsBefore) << "typing " << k + 1 << " was decided";
      ASSERT_TRUE(session_->Display().FindWindow(kLoginTitle).has_value()) << "typing " << k + 1 << " was granted";
      const std::string asked = typing::NextPracticeWord(word);
      if (k == 0) {
        // The instruction below the words now names the next word.
        EXPECT_TRUE(WaitUntil([&] { return session_->Display().Capture(login).copy(instruction) != usual; }, 10s))
            << "the instruction did not change";
        Shot(shot, login);
      }
      if (k + 1 == abandonAfter) return;
      if (wrongWord && k == 0) {
        const size_t wrongMark = session_->Controls().Count();
        ASSERT_EQ(session_->Keys().Type(word), platform::B_OK);
        ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
        ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(typing::AnotherTypingText(asked)), "OK"));
        WaitForControls(
            kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField) && !c.Enabled(kAddButton); },
            wrongMark);
        ASSERT_NE(FocusWindow(kLoginTitle), 0u);
      }
      word = asked;
    }
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  }

  // The editor's tries file, as it is.
  std::string LoginTries() const {
    QFile file(session_->Environment().value("XDG_DATA_HOME") + "/clavito/login-tries");
    if (!file.open(QIODevice::ReadOnly)) return "(no tries file)";
    return file.readAll().toStdString();
  }

  std::string typists_file_;
  std::vector<RealTyping> typings_;
  std::unique_ptr<Scorer> scorer_;
};

}  // namespace e2e

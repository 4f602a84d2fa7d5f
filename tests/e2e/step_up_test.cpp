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

#include <QDir>
#include <QFile>
#include <QImage>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/configuration.h"
#include "harness/e2e_fixture.h"
#include "platform/core/query.h"
#include "scenario_fixture.h"
#include "store/schema.h"
#include "typing/enrolment_rows.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/step_up_login.h"
#include "typing/recognition_choice.h"
#include "typing/step_up_text.h"
#include "typing/stored_network.h"

namespace e2e {
namespace {

// Who the rows of the data file are.
constexpr const char* kUserSubject = "s021";
constexpr size_t kEnrolledUserRows = 12;  // the user's first rows: the enrolment
const std::vector<std::string> kEnrolmentImpostors = {"s020", "s051"};
constexpr size_t kRowsPerEnrolmentImpostor = 6;

// Every running mean of a planned login lies at least this far inside where it must lie (the
// uncertain band before the last typing, beyond its edge at the last), with the threshold in
// the middle of those that keep it so...
constexpr double kPlannedClearance = 0.05;
// ...and, on the rhythm the window saw, at least this far (a typing that falls short is typed
// again).
constexpr double kStampedClearance = 0.02;
// A login of two typings is planned when its threshold may move this far either way (a few ms
// of stamp jitter move a score by up to about 0.02); otherwise three typings may leave more.
constexpr double kRoomForTwoTypings = 0.04;
constexpr int kTypingAttempts = 4;

const char* const kTriesAfterOneRefusal = "refusals 1\nlocked_until_ms 0\n";
const char* const kTriesAfterAGrant = "refusals 0\nlocked_until_ms 0\n";

// One row of the data file as the harness types it: 9 holds and 8 gaps in whole milliseconds
// (what the X server stamps).
struct RealTyping {
  std::string subject;
  int session = 0;
  int rep = 0;
  Rhythm rhythm;

  std::string Name() const {
    return subject + " session " + std::to_string(session) + " rep " + std::to_string(rep);
  }
};

// The 17 values (hold 0, then hold k and gap k-1 → k) in microseconds, rounded to milliseconds.
Rhythm RhythmOfValues(const std::vector<long>& micros) {
  const auto ms = [](long value) { return int(std::lround(double(value) / 1000.0)); };
  Rhythm rhythm;
  rhythm.holdsMs.push_back(ms(micros[0]));
  for (size_t k = 1; 2 * k < micros.size(); ++k) {
    rhythm.holdsMs.push_back(ms(micros[2 * k - 1]));
    rhythm.gapsMs.push_back(ms(micros[2 * k]));
  }
  return rhythm;
}

// The feature row a window computes from a typing stamped with this rhythm.
recognition::TypingRow RowOfRhythm(const Rhythm& rhythm) {
  std::vector<int32_t> values{rhythm.holdsMs.front() * 1000};
  for (size_t k = 1; k < rhythm.holdsMs.size(); ++k) {
    values.push_back(rhythm.holdsMs[k] * 1000);
    values.push_back(rhythm.gapsMs[k - 1] * 1000);
  }
  return typing::TypingRowOf(values);
}

// The data file: comment lines, a header, then subject, session, rep and 17 values per line.
std::vector<RealTyping> ReadTypings(const std::string& path) {
  std::vector<RealTyping> typings;
  std::ifstream in(path);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(line);
    RealTyping typing;
    std::vector<long> values(recognition::kTimingCount);
    fields >> typing.subject >> typing.session >> typing.rep;
    for (long& value : values) fields >> value;
    if (!fields) return {};
    typing.rhythm = RhythmOfValues(values);
    typings.push_back(std::move(typing));
  }
  return typings;
}

// Scores typings as the programs do with the stored network and the user's profile.
class Scorer {
 public:
  // The profile and network the editor's and the trainer's next login would use; nullptr
  // with `why` when they are not an adaptive recogniser's.
  static std::unique_ptr<Scorer> OfStoredNetwork(std::string* why) {
    typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(typing::CurrentProfilePath());
    if (choice.recogniser != typing::Recogniser::kAdaptive) {
      *why = "the stored network is not judged by the adaptive recogniser: " + choice.why;
      return nullptr;
    }
    const platform::Result<std::optional<std::string>> stored = typing::StoredNetworkPath();
    if (!stored.ok() || !stored->has_value()) {
      *why = "no stored network";
      return nullptr;
    }
    const std::string& path = **stored;
    auto network = std::make_unique<Cogitron_Network>(path);
    if (!network->Construction_Error().empty()) {
      *why = "the stored network cannot be read: " + network->Construction_Error();
      return nullptr;
    }
    return std::unique_ptr<Scorer>(new Scorer(std::move(choice.profile), std::move(network)));
  }

  // The score of a typing stamped with `rhythm`: the network's output for its adaptive inputs
  // (as the server runs a thinking request), fused with its similarity to the user's rows.
  double Score(const Rhythm& rhythm) const {
    const recognition::TypingRow row = RowOfRhythm(rhythm);
    const std::vector<double> inputs = recognition::AdaptiveInputs(row, profile_.figures);
    const Configuration pattern(int(inputs.size()), 1, 1, inputs.data());
    network_->MAJ_Valeur(&pattern);
    network_->Run(0);
    return recognition::ScoreTyping(profile_, row, network_->Recup_Valeur(0));
  }

 private:
  Scorer(recognition::RecognitionProfile profile, std::unique_ptr<Cogitron_Network> network)
      : profile_(std::move(profile)), network_(std::move(network)) {}

  recognition::RecognitionProfile profile_;
  std::unique_ptr<Cogitron_Network> network_;
};

struct ScoredTyping {
  const RealTyping* typing = nullptr;
  double score = 0.0;
};

// Where the running mean of a login's margins (score − threshold) must lie after its k-th of n
// typings, `clearance` away from every edge: inside the uncertain band before the last, beyond
// its edge (or, after the most typings a login takes, the final cut's side) at the last.
struct MeanRange {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool Holds(double mean) const { return mean >= low && mean <= high; }
};
MeanRange WantedMean(size_t k, size_t n, bool grants, double clearance) {
  using namespace recognition;
  if (k < n) return {kUncertainBandLow + clearance, kUncertainBandHigh - clearance};
  const double cut = int(n) < kMaxLoginTypings ? (grants ? kUncertainBandHigh : kUncertainBandLow) : kFinalCut;
  MeanRange range;
  if (grants)
    range.low = cut + clearance;
  else
    range.high = cut - clearance;
  return range;
}

// The typings of one login and the profile's threshold for it.
struct LoginPlan {
  std::vector<ScoredTyping> typings;
  double threshold = 0.0;
  bool grants = false;
  double room = 0.0;  // how far the threshold may move, either way, with the plan still holding

  std::string Describe() const {
    std::ostringstream out;
    out << (grants ? "granted" : "refused") << " login by " << typings.size() << " typings, threshold " << threshold
        << " (room " << room << "):";
    double sum = 0.0;
    for (size_t k = 0; k < typings.size(); ++k) {
      sum += typings[k].score - threshold;
      out << " " << typings[k].typing->Name() << " (score " << typings[k].score << ", mean margin "
          << sum / double(k + 1) << ")";
    }
    return out.str();
  }
};

// The threshold that keeps every running mean of `typings` kPlannedClearance inside where it
// must lie, in the middle of the thresholds that do (and within the profile's range (0, 1]).
std::optional<LoginPlan> PlanOf(std::vector<ScoredTyping> typings, bool grants) {
  double lowest = 1e-6, highest = 1.0, sum = 0.0;
  for (size_t k = 0; k < typings.size(); ++k) {
    sum += typings[k].score;
    const double mean = sum / double(k + 1);
    const MeanRange wanted = WantedMean(k + 1, typings.size(), grants, kPlannedClearance);
    lowest = std::max(lowest, mean - wanted.high);
    highest = std::min(highest, mean - wanted.low);
  }
  if (lowest > highest) return std::nullopt;
  return LoginPlan{std::move(typings), (lowest + highest) / 2, grants, (highest - lowest) / 2};
}

// The login of two typings of `candidates` with the most room, or the one of two or three with
// the most room when no two leave kRoomForTwoTypings.
std::optional<LoginPlan> PlanLogin(const std::vector<ScoredTyping>& candidates, bool grants) {
  std::optional<LoginPlan> best;
  const auto consider = [&](std::vector<ScoredTyping> typings) {
    std::optional<LoginPlan> plan = PlanOf(std::move(typings), grants);
    if (plan && (!best || plan->room > best->room)) best = std::move(plan);
  };
  const size_t n = candidates.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (j != i) consider({candidates[i], candidates[j]});
  if (best && best->room >= kRoomForTwoTypings) return best;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      for (size_t k = 0; k < n; ++k)
        if (j != i && k != i && k != j) consider({candidates[i], candidates[j], candidates[k]});
  return best;
}

class StepUpLogin : public Scenario, public ::testing::WithParamInterface<recognition::Strictness> {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    if (HasFatalFailure()) return;
    // The library code run here finds the profile and the store where the programs do.
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      qputenv(name, session_->Environment().value(name).toLocal8Bit());
    platform::SetQueryDirectory(store::StoreDirectory());
    typings_ = ReadTypings(STEP_UP_TYPISTS_FILE);
    ASSERT_FALSE(typings_.empty()) << "cannot read " << STEP_UP_TYPISTS_FILE;
  }

  // Adaptive recognition on, before the trainer starts.
  void SwitchAdaptiveRecognitionOn() {
    const QString folder = session_->Environment().value("XDG_CONFIG_HOME") + "/clavito";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + "/settings");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("adaptive_recognition on\n");
  }

  std::vector<const RealTyping*> Rows(const std::string& subject, size_t first, size_t count) const {
    std::vector<const RealTyping*> rows;
    for (const RealTyping& typing : typings_)
      if (typing.subject == subject) rows.push_back(&typing);
    if (first >= rows.size()) return {};
    rows.erase(rows.begin(), rows.begin() + long(first));
    if (rows.size() > count) rows.resize(count);
    return rows;
  }

  // The trainer in adaptive mode records the user's first rows and the enrolment impostors'
  // rows, the practice words in turn, and learns (a first sitting: it says so).
  void Enrol() {
    ASSERT_NE(session_->Launch(CLAVITO_EXE), nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles"));
    ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
    ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
    WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Find(kWordField) != nullptr; });
    size_t word = 0;
    const std::vector<const RealTyping*> user = Rows(kUserSubject, 0, kEnrolledUserRows);
    ASSERT_EQ(user.size(), kEnrolledUserRows);
    for (const RealTyping* row : user)
      ASSERT_NO_FATAL_FAILURE(AddTrainerWord(kWords[word++ % kWords.size()], row->rhythm, row->Name()));
    const WindowControls enrolled = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
      return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton);
    });
    ASSERT_TRUE(ClickAndWaitForTick(session_->Display(), enrolled, kImpostorBox));
    ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
    for (const std::string& impostor : kEnrolmentImpostors) {
      const std::vector<const RealTyping*> rows = Rows(impostor, 0, kRowsPerEnrolmentImpostor);
      ASSERT_EQ(rows.size(), kRowsPerEnrolmentImpostor);
      for (const RealTyping* row : rows)
        ASSERT_NO_FATAL_FAILURE(AddTrainerWord(kWords[word++ % kWords.size()], row->rhythm, row->Name()));
    }
    const WindowControls full =
        WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
    const Alert learned = LaunchLearningUntilLearned(full);
    ASSERT_EQ(learned.text, kLearned);
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(learned, "Good !"));
    const Alert sittings = ExpectAlert(
        "Your typing changes from day to day.\nStart Clavito again on another day, and again on a third one,\n"
        "to add your words: the login will know you more reliably.");
    const QImage screenBefore = session_->Display().Capture();
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(sittings, "OK"));
    ASSERT_NE(WaitForRhythmWindow(screenBefore), 0u);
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
    EXPECT_EQ(after->network, (*before)->network);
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

  // Writes the login's threshold into the user's profile (through its own writer, so that it
  // stays a valid profile) before the program reads it for the login's first typing; the plan
  // takes the threshold as read back.
  void UseThresholdOf(LoginPlan& plan) {
    const std::string path = typing::CurrentProfilePath();
    platform::Result<std::optional<recognition::RecognitionProfile>> loaded =
        recognition::LoadProfile(path);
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

  // The login window's field is usable again after a typing was sent: the line that took it
  // away for the wait, then the one that gives it back.
  void WaitUntilReadyAgain(size_t mark) {
    const std::optional<size_t> sending =
        session_->Controls().WaitForLine(kLoginTitle, [](const WindowControls& c) { return !c.Enabled(kWordField); }, mark);
    ASSERT_TRUE(sending.has_value()) << "the login window did not send the typing";
    const std::optional<size_t> ready = session_->Controls().WaitForLine(
        kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); }, *sending + 1);
    ASSERT_TRUE(ready.has_value()) << "the login window did not take another typing";
  }

  // The editor's login of a plan: each typing but the last asks for the next word, which the
  // window's instruction names (`shot`: its picture after the first typing); the last is sent
  // and decides. With `wrongWord`, another word than the one asked for is tried first: it is
  // refused with the text that names the right one.
  void LogInByTypings(const LoginPlan& plan, const char* shot, bool wrongWord) {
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

  std::string LoginTries() const {
    QFile file(session_->Environment().value("XDG_DATA_HOME") + "/clavito/login-tries");
    if (!file.open(QIODevice::ReadOnly)) return "(no tries file)";
    return file.readAll().toStdString();
  }

  std::vector<RealTyping> typings_;
  std::unique_ptr<Scorer> scorer_;
  LoginPlan granted_;
  LoginPlan refused_;
};

TEST_P(StepUpLogin, AnUnsureTypingAsksForTheNextWordAndALoginOfSeveralTypingsCountsOnce) {
  ASSERT_NO_FATAL_FAILURE(SwitchAdaptiveRecognitionOn());
  ASSERT_NO_FATAL_FAILURE(Enrol());
  if (GetParam() == recognition::Strictness::kStrict) ASSERT_NO_FATAL_FAILURE(ChooseStrictLogin());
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

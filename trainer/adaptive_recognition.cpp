#include "trainer/adaptive_recognition.h"

#include "platform/core/message.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/adaptive_requests.h"
#include "trainer/clav_texts.h"
#include "trainer/requests.h"
#include "typing/adaptive_verdict.h"
#include "typing/adaptive_verdict.h"
#include "typing/enrolment_rows.h"
#include "typing/pending_learning.h"
#include "typing/practice_words.h"
#include "typing/recognition/plain_recogniser.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"
#include "trainer/trainer_settings.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"

namespace trainer {

AdaptiveRecognition::AdaptiveRecognition(std::string settings_path, std::string profile_path,
                                         int64_t now, Note note)
    : settings_path_(std::move(settings_path)),
      profile_path_(std::move(profile_path)),
      note_(std::move(note)),
      now_(now) {
  // A missing or damaged file leaves the default: the plain recogniser.
  enabled_ = trainer::SettingsOrDefaults(settings_path_).adaptive_recognition;
  plan_ = recognition::PlanSitting({}, now_);
  FollowGivenUpLearning();
  platform::Result<std::optional<recognition::RecognitionProfile>> loaded = recognition::LoadProfile(profile_path_);
  if (loaded.ok() && *loaded) strictness_ = (*loaded)->strictness;
  // Without a readable profile this start is a first sitting.
  if (!enabled_) return;
  if (!loaded.ok()) {
    if (loaded.status().code() == platform::B_BAD_DATA) profile_damage_ = loaded.status().message();
    return;
  }
  if (!*loaded) return;
  recognition::RecognitionProfile profile = std::move(**loaded);
  // A sitting of the future is a clock set back or a file written by hand: taken for time
  // that passed, it would end the enrolment's sittings early.
  if (recognition::HasFutureSitting(profile.sittings, now_)) {
    profile_damage_ = profile_path_ + ", a sitting is dated after today";
    return;
  }
  std::vector<recognition::Sitting> recorded = profile.sittings;
  if (recorded.empty()) recorded.push_back({0, int32_t(profile.book.user_rows.size())});
  plan_ = recognition::PlanSitting(recorded, now_);
  if (plan_.keeps_profile_rows) earlier_rows_ = std::move(profile.book);
}

// Copies the profile's rows into an empty book, the user's first, and counts just those the book
// took, because SittingRows subtracts that count: with a current sitting of 30 rows, 80 loaded and
// 85 now in the book, it gives 30 + 85 - 80 = 35. The rows are dropped afterwards, so a second
// call adds none.
bool AdaptiveRecognition::LoadEarlierSittings(typing::PatternBook& book) {
  if (book.Scheme() != 0) return false;
  const int32_t limit = BookLimit();
  for (const recognition::TypingRow& row : earlier_rows_.user_rows)
    if (book.StoreLearning(row, false, limit)) ++loaded_user_rows_;
  for (const recognition::TypingRow& row : earlier_rows_.impostor_rows)
    book.StoreLearning(row, true, limit);
  earlier_rows_ = {};
  return book.Scheme() > 0;
}

std::optional<std::string> AdaptiveRecognition::SetDamagedProfileAside() {
  if (!profile_damage_) return std::nullopt;
  const std::string why = std::move(*profile_damage_);
  profile_damage_.reset();
  const platform::Result<std::string> aside = recognition::SetFileAside(profile_path_);
  Log("damaged profile: " + why);
  return DamagedProfileText(why, aside.ok() ? *aside : std::string(),
                            aside.ok() ? std::string() : aside.status().message());
}

// The new plan keeps the trainer's start time. The loaded count must go back to 0 as well, or
// SittingRows would subtract rows the cleared book no longer holds.
void AdaptiveRecognition::ClearSittings() {
  plan_ = recognition::PlanSitting({}, now_);
  earlier_rows_ = {};
  loaded_user_rows_ = 0;
}

int32_t AdaptiveRecognition::BookLimit() const {
  return enabled_ ? typing::kAdaptiveBookRows : typing::kBookRows;
}

// Plain mode has one limit for the whole book; adaptive mode limits each kind by itself, so a full
// set of own words still leaves room for impostor words.
const char* AdaptiveRecognition::RowRefusal(const typing::PatternBook& book, bool impostor) const {
  if (!enabled_) return book.Full() ? kBookFull : nullptr;
  if (impostor) return book.Impostors() >= typing::kBookRows ? kImpostorWordsFull : nullptr;
  return std::size_t(book.Users()) >= recognition::kMostUserRows ? kOwnWordsFull : nullptr;
}

platform::Status AdaptiveRecognition::SetEnabled(bool enabled) {
  trainer::TrainerSettings settings;
  settings.adaptive_recognition = enabled;
  platform::Status saved = trainer::SaveSettings(settings_path_, settings);
  if (saved.ok()) enabled_ = enabled;
  return saved;
}

platform::Status AdaptiveRecognition::SetStrictness(recognition::Strictness strictness) {
  platform::Result<std::optional<recognition::RecognitionProfile>> loaded =
      recognition::LoadProfile(profile_path_);
  if (!loaded.ok()) return loaded.status();
  if (*loaded) {
    recognition::RecognitionProfile profile = std::move(**loaded);
    recognition::SetStrictness(profile, strictness);
    platform::Status saved = recognition::SaveProfile(profile_path_, profile);
    if (!saved.ok()) return saved;
  }
  strictness_ = strictness;
  return platform::Status();
}

std::optional<recognition::Strictness> AdaptiveRecognition::ProfileStrictness() const {
  platform::Result<std::optional<recognition::RecognitionProfile>> loaded =
      recognition::LoadProfile(profile_path_);
  if (!loaded.ok() || !*loaded) return std::nullopt;
  return (*loaded)->strictness;
}

platform::Result<platform::Message> AdaptiveRecognition::PrepareLearnRequest(
    const typing::PatternBook& book, int32_t inputs) {
  pending_enrolment_.reset();
  last_test_.reset();  // it was decided by the network this request replaces
  if (!enabled_) return BuildLearnRequest(book, inputs);
  const recognition::EnrolmentBook rows = typing::EnrolmentBookOf(book);
  platform::Result<recognition::AdaptiveLearning> learning = recognition::PrepareLearning(rows);
  if (!learning.ok()) return learning.status();
  PendingEnrolment enrolment{recognition::EnrolProfile(rows, learning->figures, {}, strictness_),
                             std::move(learning).value(), {}};
  enrolment.profile.sittings = recognition::SittingsAfterLearning(plan_, SittingRows(book.Users()));
  pending_enrolment_ = std::move(enrolment);
  platform::Result<platform::Message> less = NextLearnRequest();
  if (!less.ok()) {
    pending_enrolment_.reset();
    return less;
  }
  MarkPendingLearning();
  return less;
}

void AdaptiveRecognition::MarkPendingLearning() const {
  // Should the learning be given up and its network stored all the same, the profile follows
  // that network by this mark. Without it only a learning that is answered enrols.
  if (const platform::Status marked = typing::SavePendingLearning(
          profile_path_, pending_enrolment_->profile, pending_enrolment_->learned);
      !marked.ok())
    Log("the pending learning was not marked: " + marked.message());
}

bool AdaptiveRecognition::MoreNetworksToLearn() const {
  return pending_enrolment_ &&
         pending_enrolment_->learned.size() < std::size_t(recognition::kEnsembleNetworks);
}

int AdaptiveRecognition::NetworksLearned() const {
  return pending_enrolment_ ? int(pending_enrolment_->learned.size()) : 0;
}

platform::Result<platform::Message> AdaptiveRecognition::NextLearnRequest() {
  if (!MoreNetworksToLearn()) return platform::Status(platform::B_BAD_VALUE);
  return BuildAdaptiveLearnRequest(pending_enrolment_->learning);
}

platform::Status AdaptiveRecognition::EnrolLearnedNetwork() {
  if (!pending_enrolment_) return platform::Status();
  const platform::Result<std::string> network = typing::StoredNetworkIdentity();
  if (!network.ok()) {
    pending_enrolment_.reset();
    return network.status();
  }
  pending_enrolment_->learned.push_back(*network);
  if (MoreNetworksToLearn()) {
    // At once: the network just stored is accounted for, not one of a learning given up.
    MarkPendingLearning();
    return platform::Status();
  }
  recognition::RecognitionProfile profile = std::move(pending_enrolment_->profile);
  profile.networks = std::move(pending_enrolment_->learned);
  pending_enrolment_.reset();
  platform::Status saved = recognition::SaveProfile(profile_path_, profile);
  if (saved.ok()) (void)typing::SettlePendingLearning(profile_path_, profile);
  first_sitting_enrolled_ = saved.ok() && profile.sittings.size() == 1;
  return saved;
}

AdaptiveRecognition::PreparedTest AdaptiveRecognition::PrepareTestRequest(
    const typing::PatternBook& book, int32_t inputs) {
  pending_test_.reset();
  tested_row_ = typing::TypingRowOf(book.TestSlot());
  typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
  typing::KeepStepUpOnlyForChoice(step_up_, step_up_generations_, choice);
  if (choice.recogniser == typing::Recogniser::kUnusable)
    return typing::UnusableProfile{std::move(choice.why)};
  if (choice.recogniser == typing::Recogniser::kPlain) {
    platform::Result<platform::Message> built = BuildTestRequest(book, inputs);
    if (!built.ok()) return built.status();
    return std::move(*built);
  }
  step_up_generations_ = choice.generations;
  PendingTest test{std::move(choice.profile),
                   typing::EnsembleTyping(tested_row_, std::move(choice.generations))};
  platform::Result<platform::Message> built = test.typing.NextRequest(test.profile.figures, std::nullopt);
  if (!built.ok()) return built.status();
  pending_test_ = std::move(test);
  return std::move(*built);
}

platform::Result<platform::Message> AdaptiveRecognition::NextTestRequest() {
  if (!pending_test_) return platform::Status(platform::B_BAD_VALUE);
  return pending_test_->typing.NextRequest(pending_test_->profile.figures, std::nullopt);
}

bool AdaptiveRecognition::FollowGivenUpLearning() {
  const platform::Result<bool> followed = typing::FollowGivenUpLearning(profile_path_);
  if (!followed.ok())
    Log("the profile could not follow the stored network: " + followed.status().message());
  else if (*followed)
    Log("the profile follows the network of a learning given up");
  return followed.ok() && *followed;
}

void AdaptiveRecognition::Log(const std::string& line) const {
  if (note_) note_(line);
}

const char* AdaptiveRecognition::NextTestWord() const {
  return typing::NextPracticeWord(last_test_word_);
}

TestVerdict AdaptiveRecognition::DecideTest(const platform::Message& thok) {
  TestResult result;
  result.row = tested_row_;
  if (!pending_test_) {
    // Read once; a reply that cannot be read has no output, and is denied.
    const platform::Result<protocol::ThinkAnswer> answer = protocol::DecodeThinkAnswer(thok, 1);
    const std::optional<double> output = answer.ok() ? answer->FirstOutput() : std::nullopt;
    result.scored = output.has_value();
    result.score = output.value_or(0.0);
    result.threshold = recognition::kPlainAcceptAbove;
    result.granted = output && recognition::PlainAccepts(*output);
    last_test_ = result;
    return result.granted ? TestVerdict::kGranted : TestVerdict::kDenied;
  }
  if (pending_test_->typing.Take(thok) == typing::EnsembleTyping::Step::kAskNext)
    return TestVerdict::kAskNextNetwork;
  PendingTest test = std::move(*pending_test_);
  pending_test_.reset();
  const typing::AdaptiveVerdict verdict = test.typing.Verdict(test.profile);
  result.adaptive = true;
  result.scored = verdict.scored;
  result.score = verdict.score;
  result.threshold = test.profile.threshold;
  result.granted = verdict.granted;
  last_test_ = result;
  if (!verdict.scored) {
    step_up_.reset();
    return TestVerdict::kDenied;
  }
  if (!step_up_) step_up_.emplace(std::move(test.profile));
  // The test phase only tells the user what a login would say: nothing joins the rows.
  switch (step_up_->Add(test.typing.Row(), verdict.score)) {
    case recognition::LoginStep::kAnotherTyping:
      return TestVerdict::kAnotherTyping;
    case recognition::LoginStep::kGrant:
      step_up_.reset();
      return TestVerdict::kGranted;
    case recognition::LoginStep::kRefuse:
      break;
  }
  step_up_.reset();
  return TestVerdict::kDenied;
}

}  // namespace trainer

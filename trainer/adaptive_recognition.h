#pragma once
// AdaptiveRecognition: the trainer's side of the adaptive recogniser, shared by its learning
// session, main window and view (all in the main thread). It keeps the "Adaptive
// recognition" setting; while it is on, the learning request is built from the book with
// the adaptive recogniser, and once the server has learned it the user's profile is enrolled
// and tied to the stored network. The test phase scores with the profile whenever it belongs
// to the stored network (the choice made when that network was learned), and otherwise with
// the network's output above 0.9. It keeps the last test typing and its verdict for the
// "Rhythm" window. In adaptive mode it plans the sitting this start of the trainer records
// (recognition/sittings.h): the book then starts from the profile's rows, so that the new
// rows add to the earlier sittings' and the learning relearns with all of them.
#include <ctime>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/message.h"
#include "trainer/rhythm_figures.h"
#include "typing/pattern_book.h"
#include "typing/recognition_choice.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/sittings.h"
#include "typing/recognition/step_up_session.h"

namespace trainer {

enum class TestVerdict { kGranted, kDenied, kAnotherTyping };

class AdaptiveRecognition {
 public:
  // `now`: the start of this sitting, seconds since the epoch.
  AdaptiveRecognition(std::string settings_path, std::string profile_path,
                      int64_t now = int64_t(std::time(nullptr)));

  bool Enabled() const { return enabled_; }
  // Saves the setting; on failure it stays as it was and the Status says why.
  platform::Status SetEnabled(bool enabled);
  const std::string& ProfilePath() const { return profile_path_; }
  // The strictness of the user's profile ("Strict login"), or of the next enrolment when
  // there is no profile. Setting it re-derives the profile's threshold from its rows
  // (recognition::SetStrictness) and saves it; without a profile it is kept for the next
  // enrolment of this start. On failure it stays as it was and the Status says why.
  recognition::Strictness Strictness() const { return strictness_; }
  platform::Status SetStrictness(recognition::Strictness strictness);
  // The strictness of the profile the Rhythm window names (none without an adaptive one).
  std::optional<recognition::Strictness> ProfileStrictness() const;

  // The learning request of the book: the adaptive one when Enabled (remembered until the
  // server answers, and marked on disk as the pending learning, typing/pending_learning.h),
  // the plain one of `inputs` values otherwise. An error saying why when
  // the user's rows give no figures.
  platform::Status PrepareLearnRequest(const typing::PatternBook& book, int32_t inputs,
                                       platform::Message* less);
  bool EnrolmentPending() const { return pending_enrolment_.has_value(); }
  // 'leok' for the learning request: enrols the profile of the pending book, tied to the
  // network stored now, and saves it. Success when nothing was pending.
  platform::Status EnrolLearnedNetwork();
  // The learning request failed: nothing is enrolled.
  void ForgetPendingEnrolment() { pending_enrolment_.reset(); }
  // A network stored by a learning given up (typing::FollowGivenUpLearning) becomes the
  // profile's; done at every start and when a late learning answer comes. True when the
  // profile followed it.
  bool FollowGivenUpLearning();

  // The thinking request of the test slot, by the recogniser of the stored network; the
  // profile no recogniser can use, or the error that kept the request from being built.
  using PreparedTest = std::variant<platform::Message, typing::UnusableProfile, platform::Status>;
  PreparedTest PrepareTestRequest(const typing::PatternBook& book, int32_t inputs);
  // The verdict on the 'thok' that answers it. With the adaptive recogniser a test is a
  // step-up login: kAnotherTyping asks for one more typing, whose PrepareTestRequest goes on
  // with the same test (while the stored network is the one it began with).
  TestVerdict DecideTest(const platform::Message& thok);
  // The typing of the last test decided since the last learning request, its score and
  // threshold; none before.
  const std::optional<TestResult>& LastTest() const { return last_test_; }
  // The practice word of the latest test typing, and the one a step-up test asks for next.
  void TypedTestWord(std::string word) { last_test_word_ = std::move(word); }
  const char* NextTestWord() const;
  // A test asks for another typing.
  bool SteppingUp() const { return step_up_.has_value(); }
  // The test waiting for its answer, or for another typing, was given up.
  void ForgetTest() {
    pending_test_.reset();
    step_up_.reset();
  }

  // Stores the earlier sittings' rows (the profile's, when this start goes on with its
  // enrolment) in the empty book. True when it stored any.
  bool LoadEarlierSittings(typing::PatternBook& book);
  // Which sitting this start records (1 to recognition::kMostSittings), and how many of the
  // user's rows it holds when the book holds `users` of them.
  int SittingNumber() const { return int(plan_.earlier.size()) + 1; }
  int32_t SittingRows(int32_t users) const { return plan_.current.rows + users - loaded_user_rows_; }
  // "Clear all": the earlier sittings' rows are gone, the enrolment begins again.
  void ClearSittings();
  // How many learning rows the book may hold, and the text that refuses one more row of
  // this kind (nullptr when it fits; only the adaptive book has limits per kind).
  int32_t BookLimit() const;
  const char* RowRefusal(const typing::PatternBook& book, bool impostor) const;
  // A damaged profile found at the start (unreadable as a profile, or with a sitting dated
  // after today) is not used: this start is a first sitting. The first call keeps the
  // damaged file aside (recognition::SetFileAside) and gives the alert's text saying so;
  // nothing when the profile was whole or missing, and on later calls.
  std::optional<std::string> SetDamagedProfileAside();
  // The last profile enrolled was of a first sitting.
  bool FirstSittingEnrolled() const { return first_sitting_enrolled_; }

 private:
  // The profile a learning enrols once its network is stored (its network not named yet).
  struct PendingEnrolment {
    recognition::RecognitionProfile profile;
  };
  struct PendingTest {
    recognition::RecognitionProfile profile;
    recognition::TypingRow row;
  };

  std::string settings_path_;
  std::string profile_path_;
  bool enabled_ = false;
  recognition::Strictness strictness_ = recognition::Strictness::kNormal;
  int64_t now_ = 0;
  std::optional<std::string> profile_damage_;  // why the profile found at the start is damage
  recognition::SittingPlan plan_;
  recognition::EnrolmentBook earlier_rows_;  // the profile's rows the book starts from
  int32_t loaded_user_rows_ = 0;             // of them the user's, once stored in the book
  bool first_sitting_enrolled_ = false;
  std::optional<PendingEnrolment> pending_enrolment_;
  std::optional<PendingTest> pending_test_;
  std::optional<recognition::StepUpSession> step_up_;  // an adaptive test still undecided
  std::string last_test_word_;
  recognition::TypingRow tested_row_{};  // the test slot as the last test request sent it
  std::optional<TestResult> last_test_;
};

}  // namespace trainer

#pragma once
// AdaptiveRecognition: the trainer's side of the adaptive recogniser, shared by its learning
// session, main window and view (all in the main thread). It keeps the "Adaptive
// recognition" setting; while it is on, a learning is the ensemble's: recognition::
// kEnsembleNetworks learning requests built from the book with the adaptive recogniser, sent
// one after another, and once the server has stored every network the user's profile is
// enrolled and names them. The test phase scores with the profile whenever its networks are
// stored (the choice made when they were learned), each typing by the mean of their outputs
// (one thinking request per network, typing::EnsembleTyping), and otherwise with the
// network's output above 0.9. It keeps the last test typing and its verdict for the
// "Rhythm" window. In adaptive mode it plans the sitting this start of the trainer records
// (recognition/sittings.h): the book then starts from the profile's rows, so that the new
// rows add to the earlier sittings' and the learning relearns with all of them.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "platform/core/message.h"
#include "trainer/rhythm_figures.h"
#include "typing/adaptive_verdict.h"
#include "typing/pattern_book.h"
#include "typing/recognition_choice.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/sittings.h"
#include "typing/recognition/step_up_session.h"

namespace trainer {

enum class TestVerdict {
  kGranted,
  kDenied,
  kAnotherTyping,
  kAskNextNetwork,  // the typing waits for another network's output: NextTestRequest
};

class AdaptiveRecognition {
 public:
  // A line for the program's log: a profile that followed a network, a mark not saved.
  using Note = std::function<void(const std::string& line)>;
  // `now`: the start of this sitting, seconds since the epoch.
  AdaptiveRecognition(std::string settings_path, std::string profile_path,
                      int64_t now = int64_t(std::time(nullptr)), Note note = {});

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

  // The learning request of the book: the first of the ensemble's when Enabled (the
  // enrolment is remembered until the server has answered them all, and each is marked on disk
  // as the pending learning, typing/pending_learning.h), the plain one of `inputs` values
  // otherwise. An error saying why when the user's rows give no figures.
  platform::Result<platform::Message> PrepareLearnRequest(const typing::PatternBook& book,
                                                          int32_t inputs);
  bool EnrolmentPending() const { return pending_enrolment_.has_value(); }
  // 'leok' for a learning request: the network stored now is the ensemble's next one; once
  // it holds every one, enrols the profile of the pending book, tied to them, and saves it.
  // Success when nothing was pending.
  platform::Status EnrolLearnedNetwork();
  // The pending enrolment waits for more of its networks: NextLearnRequest.
  bool MoreNetworksToLearn() const;
  // How many networks of the pending enrolment are stored.
  int NetworksLearned() const;
  // The learning request of the ensemble's next network: the same patterns (the server gives
  // each learning its own initial weights); its mark was saved with the 'leok' before.
  platform::Result<platform::Message> NextLearnRequest();
  // The learning request failed: nothing is enrolled.
  void ForgetPendingEnrolment() { pending_enrolment_.reset(); }
  // A network stored by a learning given up (typing::FollowGivenUpLearning) becomes the
  // profile's; done at every start and when a late learning answer comes. True when the
  // profile followed it.
  bool FollowGivenUpLearning();

  // The thinking request of the test slot, by the recogniser of the stored network (with the
  // adaptive one, the request to the ensemble's first network); the profile no recogniser can
  // use, or the error that kept the request from being built.
  using PreparedTest = std::variant<platform::Message, typing::UnusableProfile, platform::Status>;
  PreparedTest PrepareTestRequest(const typing::PatternBook& book, int32_t inputs);
  // The verdict on the 'thok' that answers it. With the adaptive recogniser a test is a
  // step-up login: kAskNextNetwork waits for the ensemble's next network (NextTestRequest);
  // kAnotherTyping asks for one more typing, whose PrepareTestRequest goes on with the same
  // test (while the stored networks are the ones it began with).
  TestVerdict DecideTest(const platform::Message& thok);
  // A test typing has had an answer of one of the ensemble's networks and waits for the next.
  bool TestUnderWay() const { return pending_test_ && pending_test_->typing.Answers() > 0; }
  // The thinking request of the ensemble's next network for the typing under test.
  platform::Result<platform::Message> NextTestRequest();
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
  // The profile a learning enrols once its networks are stored (its networks not named yet).
  struct PendingEnrolment {
    recognition::RecognitionProfile profile;
    recognition::AdaptiveLearning learning;  // the patterns every network learns
    std::vector<std::string> learned;        // the networks stored so far, in order
  };
  struct PendingTest {
    recognition::RecognitionProfile profile;
    typing::EnsembleTyping typing;
  };
  void Log(const std::string& line) const;
  // Saves the mark of the pending enrolment's next learning (typing/pending_learning.h).
  void MarkPendingLearning() const;

  std::string settings_path_;
  std::string profile_path_;
  Note note_;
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
  std::vector<int32_t> step_up_generations_;  // of its networks, when it began
  std::string last_test_word_;
  recognition::TypingRow tested_row_{};  // the test slot as the last test request sent it
  std::optional<TestResult> last_test_;
};

}  // namespace trainer

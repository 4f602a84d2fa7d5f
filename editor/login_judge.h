#pragma once
// LoginJudge: the login that waits for the server's answer, and the verdict on that answer.
// The login follows the choice the trainer made when it learned the stored network: when the
// user's profile belongs to that network the typing is sent in the adaptive recogniser's
// input form and decided by its score only; otherwise by the plain rule (the typing's values
// ÷ 100000, granted above 0.9). One login waits at a time, and an answer counts only for it
// and only once: it must echo the very vectors that login sent ("YouSend"), so a late answer
// to a request that was given up is never judged. After an accepted adaptive login the
// typing may join the user's rows (AdmitIfDeserved); the profile is then saved and the
// network should be learned again.
// An adaptive login is a step-up login (typing/recognition/step_up_session.h): when a typing
// leaves it unsure, the judgement asks for another typing, and the next Prepare adds that
// typing to the same login; a login is granted or refused once, however many typings it took,
// and only the typings of a granted login may join the user's rows.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editor/login_decision.h"
#include "platform/core/message.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/step_up_session.h"

namespace editor {

struct Judgement {
  LoginVerdict verdict = LoginVerdict::kRefused;
  bool relearn = false;  // the profile's book changed and was saved
  // The login is not decided yet: it needs one more typing (`verdict` says nothing then).
  bool another_typing = false;
};

class LoginJudge {
 public:
  // `profile_path`: the user's profile file (empty: the plain recogniser only).
  explicit LoginJudge(std::string profile_path);

  // The 'thin' for one typed word, by the recogniser of the network stored now; it becomes
  // the login that waits (replacing any earlier one). While a step-up login asks for another
  // typing this is that typing (when the stored network is still the one it began with;
  // otherwise a new login begins). B_BAD_VALUE for an empty feature vector; B_BAD_DATA when
  // no recogniser can judge it (a damaged profile, or an adaptive network without a profile
  // of its own): nothing is to be sent, and typing::kUnusableProfileText tells the user.
  platform::status_t Prepare(std::span<const int32_t> features, platform::Message* thin);
  // A login waits for its answer.
  bool Pending() const { return pending_.has_value(); }
  // Whether the waiting login is decided by the adaptive recogniser.
  bool Adaptive() const { return pending_ && pending_->adaptive.has_value(); }
  // The verdict on the server's answer, when it answers the waiting login (which then no
  // longer waits); nullopt for an answer to no waiting login.
  std::optional<Judgement> Decide(const platform::Message& thok);
  // The waiting login was given up (no acknowledgement, no answer in time, the server left,
  // or the server's error): its answer, should it come, is not judged, and a step-up login
  // it belonged to ends undecided.
  void Forget() {
    pending_.reset();
    step_up_.reset();
  }
  // A step-up login has asked for another typing.
  bool SteppingUp() const { return step_up_.has_value(); }

 private:
  struct AdaptiveLogin {
    recognition::RecognitionProfile profile;
    recognition::TypingRow row;
  };
  struct PendingLogin {
    std::vector<std::vector<double>> sent;  // the request's input vectors
    std::optional<AdaptiveLogin> adaptive;  // none: the plain rule decides
  };
  Judgement DecideAdaptive(AdaptiveLogin login, const platform::Message& thok);

  std::string profile_path_;
  std::optional<PendingLogin> pending_;
  std::optional<recognition::StepUpSession> step_up_;  // an adaptive login still undecided
};

}  // namespace editor

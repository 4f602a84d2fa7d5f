/*
 * Judges one login at a time: Prepare builds the request and keeps what was sent, and Decide takes
 * only an answer that echoes it. The session in step_up_ carries an undecided adaptive login from
 * one Prepare to the next. A plain login ends with its first matching answer, while an adaptive
 * one may go round again.
 */
#include "editor/login_judge.h"

#include <cstdio>

#include "editor/login_request.h"
#include "protocol/codec.h"
#include "typing/adaptive_verdict.h"
#include "typing/enrolment_rows.h"
#include "typing/features.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"

namespace editor {

LoginJudge::LoginJudge(std::string profile_path) : profile_path_(std::move(profile_path)) {}

platform::status_t LoginJudge::Prepare(std::span<const int32_t> features, platform::Message* thin) {
  // Cleared before any check, so that after a failed Prepare no earlier request can still be
  // decided.
  pending_.reset();
  if (features.empty()) return platform::B_BAD_VALUE;
  PendingLogin login;
  typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
  typing::KeepStepUpOnlyForChoice(step_up_, choice);
  if (choice.recogniser == typing::Recogniser::kUnusable) {
    std::fprintf(stderr, "scribio: %s\n", choice.why.c_str());
    return platform::B_BAD_DATA;
  }
  if (choice.recogniser == typing::Recogniser::kAdaptive) {
    AdaptiveLogin adaptive{std::move(choice.profile), typing::TypingRowOf(features)};
    // Reads the figures through `adaptive`, because choice.profile has just been moved from.
    login.sent.push_back(recognition::AdaptiveInputs(adaptive.row, adaptive.profile.figures));
    login.adaptive = std::move(adaptive);
  } else {
    login.sent.push_back(typing::ToNetworkInput(features));
  }
  const platform::status_t status = EncodeLoginInputs(login.sent.front(), thin);
  // Stored only once the encoding succeeded, so no login waits on a request that was never built.
  if (status == platform::B_OK) pending_ = std::move(login);
  return status;
}

std::optional<Judgement> LoginJudge::Decide(const platform::Message& thok) {
  if (!pending_ || !protocol::EchoesInputs(thok, pending_->sent)) return std::nullopt;
  // Taken out and cleared before judging, so a second copy of the same answer finds nothing
  // pending.
  PendingLogin login = std::move(*pending_);
  pending_.reset();
  if (login.adaptive) return DecideAdaptive(std::move(*login.adaptive), thok);
  Judgement judgement;
  judgement.verdict = DecideLogin(thok);
  return judgement;
}

Judgement LoginJudge::DecideAdaptive(AdaptiveLogin login, const platform::Message& thok) {
  Judgement judgement;
  const typing::AdaptiveVerdict verdict = typing::DecideAdaptive(login.profile, login.row, thok);
  if (!verdict.scored) {  // not an answer of the adaptive network: the login ends refused
    step_up_.reset();
    return judgement;
  }
  // The first scored typing opens the session with its profile; later typings join that session
  // and their own profile is dropped.
  if (!step_up_) step_up_.emplace(std::move(login.profile));
  const recognition::LoginStep step = step_up_->Add(login.row, verdict.score);
  if (step == recognition::LoginStep::kAnotherTyping) {
    judgement.another_typing = true;
    return judgement;
  }
  recognition::StepUpSession decided = std::move(*step_up_);
  step_up_.reset();
  if (step == recognition::LoginStep::kRefuse) return judgement;
  judgement.verdict = LoginVerdict::kGranted;
  // A failed save leaves the grant standing and only keeps relearn false.
  if (decided.AdmitTypings()) {
    if (const platform::Status saved = recognition::SaveProfile(profile_path_, decided.profile()); saved.ok())
      judgement.relearn = true;
    else
      std::fprintf(stderr, "scribio: the recognition profile was not updated: %s\n", saved.message().c_str());
  }
  return judgement;
}

}  // namespace editor

#include "editor/login_judge.h"

#include <cstdio>

#include "editor/login_request.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/adaptive_verdict.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"

namespace editor {

LoginJudge::LoginJudge(std::string profile_path) : profile_path_(std::move(profile_path)) {}

platform::status_t LoginJudge::Prepare(std::span<const int32_t> features, platform::Message* thin) {
  pending_.reset();
  if (features.empty()) return platform::B_BAD_VALUE;
  typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
  if (choice.recogniser == typing::Recogniser::kUnusable) {
    std::fprintf(stderr, "scribio: %s\n", choice.why.c_str());
    return platform::B_BAD_DATA;
  }
  if (choice.recogniser == typing::Recogniser::kPlain) return EncodeLoginRequest(features, thin);

  PendingLogin login{std::move(choice.profile), typing::TypingRowOf(features)};
  protocol::ThinkRequest request;
  request.owner = protocol::CLAVITO_SIG;
  request.receiver = protocol::SCRIBIO_SIG;
  request.generation = 0;
  request.inputs.push_back(recognition::AdaptiveInputs(login.row, login.profile.figures));
  const platform::status_t status = protocol::EncodeThinkRequest(request, thin);
  if (status == platform::B_OK) pending_ = std::move(login);
  return status;
}

Judgement LoginJudge::Decide(const platform::Message& thok) {
  Judgement judgement;
  if (!pending_) {
    judgement.verdict = DecideLogin(thok);
    return judgement;
  }
  PendingLogin login = std::move(*pending_);
  pending_.reset();
  const typing::AdaptiveVerdict verdict = typing::DecideAdaptive(login.profile, login.row, thok);
  if (!verdict.granted) return judgement;
  judgement.verdict = LoginVerdict::kGranted;
  if (recognition::AdmitIfDeserved(login.profile, login.row, verdict.score)) {
    std::string error;
    if (recognition::SaveProfile(profile_path_, login.profile, &error) == platform::B_OK)
      judgement.relearn = true;
    else
      std::fprintf(stderr, "scribio: the recognition profile was not updated: %s\n", error.c_str());
  }
  return judgement;
}

}  // namespace editor

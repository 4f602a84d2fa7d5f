#pragma once
// LoginJudge: which recogniser decides the login, and its verdict. The login follows the
// choice the trainer made when it learned the stored network: when the user's profile belongs
// to that network the typing is sent in the adaptive recogniser's input form and decided by
// its score; otherwise by the plain rule (the typing's values ÷ 100000, granted above 0.9). After
// an accepted adaptive login the typing may join the user's rows (AdmitIfDeserved); the
// profile is then saved and the network should be learned again.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "editor/login_decision.h"
#include "platform/message.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace editor {

struct Judgement {
  LoginVerdict verdict = LoginVerdict::kRefused;
  bool relearn = false;  // the profile's book changed and was saved
};

class LoginJudge {
 public:
  // `profile_path`: the user's profile file (empty: the plain recogniser only).
  explicit LoginJudge(std::string profile_path);

  // The 'thin' for one typed word, by the recogniser of the network stored now; the choice
  // is remembered for the answer. B_BAD_VALUE for an empty feature vector; B_BAD_DATA when
  // no recogniser can judge it (a damaged profile, or an adaptive network without a profile
  // of its own): nothing is to be sent, and typing::kUnusableProfileText tells the user.
  platform::status_t Prepare(std::span<const int32_t> features, platform::Message* thin);
  // Whether the last prepared login is decided by the adaptive recogniser.
  bool Adaptive() const { return pending_.has_value(); }
  // The verdict on the server's answer to the last prepared login.
  Judgement Decide(const platform::Message& thok);

 private:
  struct PendingLogin {
    recognition::RecognitionProfile profile;
    recognition::TypingRow row;
  };
  std::string profile_path_;
  std::optional<PendingLogin> pending_;
};

}  // namespace editor

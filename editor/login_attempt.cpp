#include "editor/login_attempt.h"

#include <cstdio>

#include "editor/editor_texts.h"
#include "platform/bus/message_runner.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/adaptive_verdict.h"
#include "typing/enrolment_rows.h"
#include "typing/features.h"
#include "typing/practice_words.h"
#include "typing/recognition/plain_recogniser.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/server_error_text.h"
#include "typing/step_up_text.h"
#include "typing/stored_network.h"

namespace editor {

using platform::Message;
using Kind = LoginShow::Kind;

namespace {

LoginShow Show(Kind kind, std::string alert = {}) { return LoginShow{kind, std::move(alert)}; }

// Whether the trainer's network stored now is `identity` (a login goes on only with the
// network it began with: a relearn that finished meanwhile begins a new login).
bool StillStored(const std::string& identity) {
  const platform::Result<std::string> stored = typing::StoredNetworkIdentity();
  return stored.ok() && *stored == identity;
}

}  // namespace

LoginAttempt::LoginAttempt(std::string profile_path, std::string tries_path, SendRequest send)
    : profile_path_(std::move(profile_path)),
      throttle_(std::move(tries_path)),
      send_request_(std::move(send)),
      send_(MSG_SERVER_RELAUNCHED) {}

LoginAttempt::~LoginAttempt() = default;

LoginShow LoginAttempt::Typed(std::string_view word, const typing::KeyCapture& capture) {
  if (state_ != LoginState::kReady) return {};
  if (!asked_word_.empty() && word != asked_word_)
    return Show(Kind::kRefuseTyping, typing::AnotherTypingText(asked_word_));
  if (!typing::IsPracticeWord(word)) return Show(Kind::kRefuseTyping, STR_WRONG_WORD);
  if (capture.a != typing::kWordPresses) return Show(Kind::kRefuseTyping, STR_FORBIDDEN);
  if (!typing::HasKeyTimes(capture)) return Show(Kind::kRefuseTyping, typing::kNoKeyTimesText);
  last_word_ = std::string(word);
  return Send(typing::ComputeFeatures(capture));
}

platform::Result<Message> LoginAttempt::Prepare(std::span<const int32_t> features) {
  pending_.reset();
  if (features.empty()) return platform::Status(platform::B_BAD_VALUE);
  if (step_up_ && !StillStored(step_up_->profile().network)) {
    step_up_.reset();  // the login it began is over: this typing begins a new one
    asked_word_.clear();
  }
  if (!step_up_) {
    // The first typing of a login chooses its recogniser, for all its typings.
    typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
    if (choice.recogniser == typing::Recogniser::kUnusable) {
      std::fprintf(stderr, "scribio: %s\n", choice.why.c_str());
      return platform::Status(platform::B_BAD_DATA, typing::kUnusableProfileText);
    }
    if (choice.recogniser == typing::Recogniser::kAdaptive) step_up_.emplace(std::move(choice.profile));
  }
  PendingRequest request;
  if (step_up_) {
    request.row = typing::TypingRowOf(features);
    request.sent.push_back(recognition::AdaptiveInputs(*request.row, step_up_->profile().figures));
  } else {
    request.sent.push_back(typing::ToNetworkInput(features));
  }
  Message thin;
  const platform::Status encoded =
      protocol::EncodeTrainerThink(std::string(protocol::SCRIBIO_SIG), request.sent.front(), &thin);
  if (!encoded.ok()) return encoded;
  pending_ = std::move(request);
  return thin;
}

LoginShow LoginAttempt::Send(std::span<const int32_t> features) {
  platform::Result<Message> thin = Prepare(features);
  if (!thin.ok() && thin.status().code() == platform::B_BAD_DATA) {
    // No recogniser can judge the typing: nothing is sent, and the user is told how to repair.
    return Show(Kind::kTypingTaken, thin.status().message());
  }
  platform::status_t sent = thin.status().code();
  if (thin.ok()) {
    // The acknowledgement, or the reason there is none, comes back as MSG_THINK_SENT.
    sent = send_request_ ? send_request_(*thin) : send_.Send(*thin, view_, MSG_THINK_SENT);
  }
  if (sent != platform::B_OK) {
    Message failed(MSG_THINK_SENT);
    failed.AddInt32(platform::kOutcomeStatusField, sent);
    return SendFailed(failed);
  }
  state_ = LoginState::kSending;
  return Show(Kind::kSent);
}

LoginShow LoginAttempt::HandBack(const Message& message) {
  switch (message.what) {
    case MSG_THINK_SENT:
      return Acknowledged(message);
    case MSG_SERVER_RELAUNCHED:
      send_.Launched(message);
      return {};
    case MSG_SERVER_OWNER:
      return ServerOwnerChanged(message);
    case MSG_LOGIN_TIMEOUT:
      return TimedOut(message);
    case MSG_LOCK_OVER:
      return LockOver(message);
    default:
      return {};
  }
}

LoginShow LoginAttempt::Acknowledged(const Message& outcome) {
  if (state_ != LoginState::kSending) return {};
  if (typing::ResultOf(outcome) == typing::SendResult::kAcknowledged) return StartWaiting();
  return SendFailed(outcome);
}

LoginShow LoginAttempt::SendFailed(const Message& outcome) {
  Forget();
  BeReady();
  switch (typing::ResultOf(outcome)) {
    case typing::SendResult::kLaunchFailed:
      return Show(Kind::kSendFailed, LaunchKO);
    case typing::SendResult::kNotAnswering:
      // A stopped server: the request may still be read later, and its answer decides nothing.
      return Show(Kind::kSendFailed, STR_NOT_ANSWERING);
    default:
      return Show(Kind::kSendFailed, STR_INVALID_REPLY);
  }
}

LoginShow LoginAttempt::StartWaiting() {
  state_ = LoginState::kWaiting;
  const int32_t wait = ++wait_;
  // Watch first, then read the owner: every change after that answer is posted.
  server_watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, view_, MSG_SERVER_OWNER);
  server_team_ = platform::roster::OwnerOf(protocol::COGITRON_SIG);
  Message timeout(MSG_LOGIN_TIMEOUT);
  timeout.AddInt32("attempt", wait);
  platform::PostAfter(view_, std::move(timeout), platform::bigtime_t(kAnswerTimeoutMs) * 1000);
  if (server_team_.empty()) return GiveUp(STR_SERVER_LEFT);
  return {};
}

LoginShow LoginAttempt::ServerOwnerChanged(const Message& change) {
  std::string team;
  change.FindString(platform::roster::kWatchTeamField, &team);
  if (state_ != LoginState::kWaiting || team == server_team_) return {};
  return GiveUp(STR_SERVER_LEFT);
}

LoginShow LoginAttempt::TimedOut(const Message& timeout) {
  int32_t wait = 0;
  timeout.FindInt32("attempt", &wait);
  if (state_ != LoginState::kWaiting || wait != wait_) return {};
  return GiveUp(STR_NO_ANSWER);
}

LoginShow LoginAttempt::GiveUp(const char* text) {
  Forget();
  BeReady();
  return Show(Kind::kGivenUp, text);
}

LoginShow LoginAttempt::Answer(const Message& answer) {
  if (answer.what == protocol::MSG_THINK_OK) return Decide(answer);
  if (answer.what == protocol::MSG_ERROR) return ServerError(answer);
  return {};
}

LoginShow LoginAttempt::Decide(const Message& thok) {
  if (!pending_ || !protocol::EchoesInputs(thok, pending_->sent)) {
    // A late answer to a login given up, a second answer, or one another program had sent.
    std::fprintf(stderr, "scribio: ignored an answer that belongs to no waiting login\n");
    return {};
  }
  PendingRequest request = std::move(*pending_);
  pending_.reset();
  // Read once; a reply that cannot be read has no output, and refuses.
  const platform::Result<protocol::ThinkAnswer> answer = protocol::DecodeThinkAnswer(thok, 1);
  const int32_t network_inputs = answer.ok() ? answer->inputCount : 0;
  const std::optional<double> output = answer.ok() ? answer->FirstOutput() : std::nullopt;
  if (request.row)  // an adaptive login: step_up_ holds it
    return DecideStepUp(*request.row, network_inputs, output);
  return output && recognition::PlainAccepts(*output) ? Granted(false) : Refused();
}

LoginShow LoginAttempt::DecideStepUp(const recognition::TypingRow& row, int32_t network_inputs,
                                     std::optional<double> output) {
  const typing::AdaptiveVerdict verdict =
      typing::DecideAdaptive(step_up_->profile(), row, network_inputs, output);
  if (!verdict.scored) {  // not an answer of the adaptive network: the login ends refused
    step_up_.reset();
    return Refused();
  }
  const recognition::LoginStep step = step_up_->Add(row, verdict.score);
  if (step == recognition::LoginStep::kAnotherTyping) {
    // Unsure: the same login goes on with the next word; nothing is counted yet.
    BeReady();
    asked_word_ = typing::NextPracticeWord(last_word_);
    return Show(Kind::kAnotherTyping);
  }
  recognition::StepUpSession decided = std::move(*step_up_);
  step_up_.reset();
  if (step == recognition::LoginStep::kRefuse) return Refused();
  bool relearn = false;
  if (decided.AdmitTypings()) {
    const platform::Status saved = recognition::SaveProfile(profile_path_, decided.profile());
    if (saved.ok())
      relearn = true;
    else
      std::fprintf(stderr, "scribio: the recognition profile was not updated: %s\n",
                   saved.message().c_str());
  }
  return Granted(relearn);
}

LoginShow LoginAttempt::Refused() {
  if (throttle_.Refused()) {
    // The view shows the refusal, then locks out (LockOut).
    return Show(Kind::kLocksOut, STR_ACCESS_DENIED);
  }
  BeReady();
  return Show(Kind::kEnded, STR_ACCESS_DENIED);
}

LoginShow LoginAttempt::Granted(bool relearn) {
  throttle_.Granted();
  BeReady();
  LoginShow show = Show(Kind::kGranted);
  show.relearn = relearn;
  return show;
}

LoginShow LoginAttempt::ServerError(const Message& error) {
  // A job of the server failed while the login waited for it. The error names no request,
  // so it ends the waiting login, whose own answer (should one still come) decides nothing;
  // with no login waiting it is a late error of one given up.
  if (!pending_) return {};
  Forget();
  BeReady();
  return Show(Kind::kEnded, typing::ServerErrorText(error));
}

void LoginAttempt::LockOut(int ms) {
  Forget();
  BeReady();
  state_ = LoginState::kLockedOut;
  const int32_t lock = ++lock_;
  Message over(MSG_LOCK_OVER);
  over.AddInt32("lock", lock);
  platform::PostAfter(view_, std::move(over), platform::bigtime_t(ms) * 1000);
}

LoginShow LoginAttempt::LockOver(const Message& over) {
  int32_t lock = 0;
  over.FindInt32("lock", &lock);
  if (state_ != LoginState::kLockedOut || lock != lock_) return {};
  BeReady();
  return Show(Kind::kReady);
}

void LoginAttempt::Forget() {
  pending_.reset();
  step_up_.reset();
}

void LoginAttempt::BeReady() {
  asked_word_.clear();
  send_.Cancel();
  server_watch_.reset();
  ++wait_;
  state_ = LoginState::kReady;
}

}  // namespace editor

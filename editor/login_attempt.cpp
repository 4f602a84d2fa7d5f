#include "editor/login_attempt.h"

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
using Step = typing::ConversationStep;

namespace {

// The test's seam: the 'thin' goes to a function, nothing is launched.
class FunctionTransport : public typing::ServerTransport {
 public:
  explicit FunctionTransport(LoginAttempt::SendRequest send) : send_(std::move(send)) {}
  platform::status_t Send(const Message& request, const platform::Messenger&, uint32_t) override {
    return send_(request);
  }
  uint32_t LaunchedWhat() const override { return 0; }
  void Launched(const Message&) override {}
  void Cancel() override {}
  bool Launching() const override { return false; }

 private:
  LoginAttempt::SendRequest send_;
};

typing::ServerConversation ConversationFor(LoginAttempt::SendRequest send) {
  typing::ConversationCodes codes;
  codes.learn_sent = MSG_THINK_SENT;
  codes.think_sent = MSG_THINK_SENT;
  codes.owner = MSG_SERVER_OWNER;
  codes.bound = MSG_LOGIN_TIMEOUT;
  codes.think_bound = platform::bigtime_t(kAnswerTimeoutMs) * 1000;
  if (!send) return typing::ServerConversation(codes, MSG_SERVER_RELAUNCHED);
  return typing::ServerConversation(codes, std::make_unique<FunctionTransport>(std::move(send)),
                                    std::make_unique<typing::BusRoster>(),
                                    std::make_unique<typing::BusTimer>());
}

// Adds `line` to the show's line for the log.
void AddNote(LoginShow& show, const std::string& line) {
  if (!line.empty()) show.note += (show.note.empty() ? "" : "; ") + line;
}

// Whether the trainer's networks `identities` are stored now at `generations` (a login goes on
// only with the networks it began with: a relearn that stored a network meanwhile begins a new
// login).
bool StillStored(const std::vector<std::string>& identities, const std::vector<int32_t>& generations) {
  const platform::Result<std::vector<typing::StoredNetwork>> stored = typing::ReadStoredGenerations();
  if (!stored.ok()) return false;
  const std::optional<std::vector<int32_t>> now = typing::GenerationsOf(identities, *stored);
  return now && *now == generations;
}

}  // namespace

LoginAttempt::LoginAttempt(std::string profile_path, std::string tries_path, SendRequest send)
    : profile_path_(std::move(profile_path)),
      throttle_(std::move(tries_path)),
      conversation_(ConversationFor(std::move(send))) {}

LoginAttempt::~LoginAttempt() = default;

void LoginAttempt::ShowOn(platform::Looper* window, ShowStep show) {
  if (window != nullptr) window->AddHandler(this);
  show_ = std::move(show);
  conversation_.Join(window, [this](typing::RequestKind, const Step& step) { Tell(Stepped(step)); });
}

void LoginAttempt::MessageReceived(Message& message) {
  switch (message.what) {
    case MSG_LOCK_OVER:
      Tell(LockOver(message));
      return;
    case protocol::MSG_THINK_OK:
    case protocol::MSG_ERROR:
      Tell(Answer(message));
      return;
    default:
      Handler::MessageReceived(message);
  }
}

void LoginAttempt::Tell(const LoginShow& show) const {
  if (show_) show_(show);
}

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

LoginAttempt::Prepared LoginAttempt::Prepare(std::span<const int32_t> features) {
  pending_.reset();
  if (features.empty()) return platform::Status(platform::B_BAD_VALUE);
  if (!step_up_) {
    // The first typing of a login chooses its recogniser, for all its typings.
    typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(profile_path_);
    if (choice.recogniser == typing::Recogniser::kUnusable) return typing::UnusableProfile{choice.why};
    if (choice.recogniser == typing::Recogniser::kAdaptive) {
      step_up_.emplace(std::move(choice.profile));
      generations_ = std::move(choice.generations);
    }
  }
  PendingLogin login;
  platform::Result<Message> thin = platform::Status(platform::B_BAD_VALUE);
  if (step_up_) {
    login.ensemble.emplace(typing::TypingRowOf(features), generations_);
    thin = login.ensemble->NextRequest(step_up_->profile().figures, std::string(protocol::SCRIBIO_SIG));
  } else {
    thin = protocol::EncodeTrainerThink(std::string(protocol::SCRIBIO_SIG), 0,
                                        typing::ToNetworkInput(features));
  }
  if (!thin.ok()) return thin.status();
  pending_ = std::move(login);
  return std::move(thin).value();
}

LoginShow LoginAttempt::Send(std::span<const int32_t> features) {
  if (step_up_ && !StillStored(step_up_->profile().networks, generations_)) {
    // The login it began is over (counted already when undecided): this typing begins a new
    // one, unless that login completed the count.
    asked_word_.clear();
    if (EndStepUp()) {
      BeReady();
      return Show(Kind::kLocksOut, STR_ACCESS_DENIED);
    }
  }
  Prepared prepared = Prepare(features);
  if (const auto* unusable = std::get_if<typing::UnusableProfile>(&prepared)) {
    // No recogniser can judge the typing: nothing is sent, and the user is told how to repair.
    LoginShow show = Show(Kind::kTypingTaken, typing::kUnusableProfileText);
    AddNote(show, unusable->why);
    return show;
  }
  if (std::holds_alternative<platform::Status>(prepared)) return SendFailed(typing::SendResult::kFailed);
  // The acknowledgement, or the reason there is none, comes back as MSG_THINK_SENT.
  const Step step = conversation_.Send(typing::RequestKind::kThink, std::get<Message>(prepared));
  if (step.kind == Step::Kind::kNotAcknowledged) return SendFailed(step.send);
  state_ = LoginState::kSending;
  return Show(Kind::kSent);
}

LoginShow LoginAttempt::SendNextNetwork() {
  platform::Result<Message> thin = pending_->ensemble->NextRequest(
      step_up_->profile().figures, std::string(protocol::SCRIBIO_SIG));
  if (!thin.ok()) return SendFailed(typing::SendResult::kFailed);
  const Step step = conversation_.Send(typing::RequestKind::kThink, *thin);
  if (step.kind == Step::Kind::kNotAcknowledged) return SendFailed(step.send);
  state_ = LoginState::kSending;
  return {};
}

LoginShow LoginAttempt::HandBack(const Message& message) {
  if (message.what == MSG_LOCK_OVER) return LockOver(message);
  return Stepped(conversation_.HandBack(message));
}

LoginShow LoginAttempt::Stepped(const Step& step) {
  switch (step.kind) {
    case Step::Kind::kAcknowledged:
      state_ = LoginState::kWaiting;
      if (step.server_gone) return GiveUp(STR_SERVER_LEFT);
      return {};
    case Step::Kind::kNotAcknowledged:
      return SendFailed(step.send);
    case Step::Kind::kServerLeft:
      return GiveUp(STR_SERVER_LEFT);
    case Step::Kind::kTimedOut:
      return GiveUp(STR_NO_ANSWER);
    case Step::Kind::kNothing:
      break;
  }
  return {};
}

LoginShow LoginAttempt::SendFailed(typing::SendResult result) {
  const bool locks_out = Forget();
  BeReady();
  switch (result) {
    case typing::SendResult::kLaunchFailed:
      return ShowThenLockOut(Kind::kSendFailed, LaunchKO, locks_out);
    case typing::SendResult::kNotAnswering:
      // A stopped server: the request may still be read later, and its answer decides nothing.
      return ShowThenLockOut(Kind::kSendFailed, STR_NOT_ANSWERING, locks_out);
    default:
      return ShowThenLockOut(Kind::kSendFailed, STR_INVALID_REPLY, locks_out);
  }
}

LoginShow LoginAttempt::GiveUp(const char* text) {
  const bool locks_out = Forget();
  BeReady();
  return ShowThenLockOut(Kind::kGivenUp, text, locks_out);
}

LoginShow LoginAttempt::Answer(const Message& answer) {
  if (answer.what != protocol::MSG_THINK_OK && answer.what != protocol::MSG_ERROR) return {};
  if (!conversation_.TakeAnswer(answer)) {
    // A late answer to a login given up, a second answer, or one another program had sent.
    LoginShow ignored;
    if (answer.what == protocol::MSG_THINK_OK)
      ignored.note = "ignored an answer that belongs to no waiting login";
    return ignored;
  }
  if (answer.what == protocol::MSG_THINK_OK) return Decide(answer);
  return ServerError(answer);
}

LoginShow LoginAttempt::Decide(const Message& thok) {
  if (!pending_) return {};
  if (pending_->ensemble) {  // an adaptive login: step_up_ holds it
    if (pending_->ensemble->Take(thok) == typing::EnsembleTyping::Step::kAskNext)
      return SendNextNetwork();
    const typing::EnsembleTyping typing = std::move(*pending_->ensemble);
    pending_.reset();
    return DecideStepUp(typing);
  }
  pending_.reset();
  // Read once; a reply that cannot be read has no output, and refuses.
  const platform::Result<protocol::ThinkAnswer> answer = protocol::DecodeThinkAnswer(thok, 1);
  const std::optional<double> output = answer.ok() ? answer->FirstOutput() : std::nullopt;
  return output && recognition::PlainAccepts(*output) ? Granted(false) : Refused();
}

LoginShow LoginAttempt::DecideStepUp(const typing::EnsembleTyping& typing) {
  const typing::AdaptiveVerdict verdict = typing.Verdict(step_up_->profile());
  if (!verdict.scored) return Refused();  // not the answers of the adaptive networks: refused
  const recognition::TypingRow& row = typing.Row();
  const recognition::LoginStep step = step_up_->Add(row, verdict.score);
  if (step == recognition::LoginStep::kAnotherTyping) {
    // Unsure: the same login goes on with the next word. It counts as a refusal from now on,
    // written before the window asks for that word, so that leaving the login here is no free
    // try; it counts once however many typings it takes.
    if (!undecided_) throttle_.CountUndecided();
    undecided_ = true;
    BeReady();
    asked_word_ = typing::NextPracticeWord(last_word_);
    return Show(Kind::kAnotherTyping);
  }
  if (step == recognition::LoginStep::kRefuse) return Refused();
  recognition::StepUpSession decided = std::move(*step_up_);
  step_up_.reset();
  undecided_ = false;
  bool relearn = false;
  std::string note;
  if (decided.AdmitTypings()) {
    const platform::Status saved = recognition::SaveProfile(profile_path_, decided.profile());
    if (saved.ok())
      relearn = true;
    else
      note = "the recognition profile was not updated: " + saved.message();
  }
  LoginShow show = Granted(relearn);
  AddNote(show, note);
  return show;
}

LoginShow LoginAttempt::Refused() {
  // An undecided login was counted already: its end only begins the lock-out it completed.
  const bool locks_out = undecided_ ? EndStepUp() : throttle_.Refused();
  step_up_.reset();
  if (locks_out) {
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
  // with no login waiting it is a late error of one given up (TakeAnswer).
  const bool locks_out = Forget();
  BeReady();
  return ShowThenLockOut(Kind::kEnded, typing::ServerErrorText(error), locks_out);
}

std::string LoginAttempt::LockOut(int ms) {
  Forget();
  BeReady();
  state_ = LoginState::kLockedOut;
  const int32_t lock = ++lock_;
  Message over(MSG_LOCK_OVER);
  over.AddInt32("lock", lock);
  platform::PostAfter(platform::Messenger(this), std::move(over), platform::bigtime_t(ms) * 1000);
  const std::string& unkept = throttle_.Unkept();
  return unkept.empty() ? std::string(STR_LOCKED_OUT) : UnkeptTriesText(unkept);
}

LoginShow LoginAttempt::LockOver(const Message& over) {
  int32_t lock = 0;
  over.FindInt32("lock", &lock);
  if (state_ != LoginState::kLockedOut || lock != lock_) return {};
  BeReady();
  return Show(Kind::kReady);
}

bool LoginAttempt::Forget() {
  pending_.reset();
  return EndStepUp();
}

bool LoginAttempt::EndStepUp() {
  step_up_.reset();
  if (!undecided_) return false;
  undecided_ = false;
  return throttle_.EndUndecided();
}

LoginShow LoginAttempt::Show(Kind kind, std::string alert) {
  LoginShow show;
  show.kind = kind;
  show.alert = std::move(alert);
  // What the tries file could not do since the last step goes to the log with this one.
  AddNote(show, throttle_.TakeNote());
  return show;
}

LoginShow LoginAttempt::ShowThenLockOut(Kind kind, std::string alert, bool locks_out) {
  LoginShow show = Show(kind, std::move(alert));
  show.locks_out = locks_out;
  return show;
}

void LoginAttempt::BeReady() {
  asked_word_.clear();
  conversation_.GiveUp(false);
  state_ = LoginState::kReady;
}

}  // namespace editor

#include "editor/clav_view.h"


#include "editor/editor_texts.h"
#include "editor/login_request.h"
#include "platform/bus/application.h"
#include "platform/gui/alert.h"
#include "platform/gui/window.h"
#include "platform/bus/message_runner.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"
#include "typing/gui/ierror.h"
#include "typing/gui/post_dispatch_invoker.h"
#include "typing/practice_words.h"
#include "typing/recognition_choice.h"
#include "typing/gui/record_key_event.h"
#include "typing/step_up_text.h"
#include "typing/window_codes.h"

namespace editor {

using platform::Message;
using namespace platform::gui;

namespace {

void Inform(const char* text) { Alert(STR_ALERT_TITLE, text, "OK").Go(); }

}  // namespace

ClavView::ClavView(platform::Rect frame, std::string name, LoginJudge* judge)
    : View(frame, std::move(name)), judge_(judge), send_(MSG_SERVER_RELAUNCHED) {
  SetViewColor(rgb_color{216, 216, 216, 0});
  field_ = AddChild(std::make_unique<TextControl>(platform::Rect{5, 10, 150, 35}, "Pattern", "", "",
                                                  std::nullopt));
  login_button_ = AddChild(std::make_unique<Button>(platform::Rect{5, 45, 95, 75}, "Add Pattern",
                                                    STR_ADD_MENU, Message(typing::MSG_ADD_PATTERN)));
  close_button_ = AddChild(std::make_unique<Button>(platform::Rect{110, 45, 205, 75},
                                                    "Launch Process", STR_ADD_ITEM,
                                                    Message(platform::B_QUIT_REQUESTED)));
}

ClavView::~ClavView() = default;

bool ClavView::Valid() const {
  if (field_ == nullptr) {
    typing::ierror("Couldn't find the label edit field.");
    return false;
  }
  if (login_button_ == nullptr) {
    typing::ierror("Couldn't find the add menu button.");
    return false;
  }
  if (close_button_ == nullptr) {
    typing::ierror("Couldn't find the add menu item button.");
    return false;
  }
  return true;
}

void ClavView::AllAttached() {
  if (!Valid()) return;
  login_button_->SetTarget(this);
  login_button_->MakeDefault(true);
  close_button_->SetTarget(
      platform::Messenger(static_cast<platform::Looper*>(platform::Application::Current())));
  SetButtonState();
  field_->MakeFocus(true);
  typing::InstallKeyFilters(*field_, this);
  Window()->PostMessage(typing::MSG_TEST_PHASE);
}

void ClavView::MessageReceived(Message& message) {
  switch (message.what) {
    case typing::MSG_KEY_PRESSED:
      if (!Valid()) return;
      typing::RecordKeyEvent(capture_, message, *field_);
      SetButtonState();
      return;
    case typing::MSG_KEY_RELEASED:
      if (!Valid()) return;
      typing::RecordKeyEvent(capture_, message, *field_);
      return;
    case typing::MSG_ADD_PATTERN:
      AddPattern();
      return;
    case MSG_THINK_SENT:
      Acknowledged(message);
      return;
    case MSG_SERVER_RELAUNCHED:
      send_.Launched(message);
      return;
    case MSG_SERVER_OWNER:
      ServerOwnerChanged(message);
      return;
    case MSG_LOGIN_TIMEOUT:
      TimedOut(message);
      return;
    case MSG_LOCK_OVER:
      LockOver(message);
      return;
    default:
      View::MessageReceived(message);
  }
}

void ClavView::SetButtonState() {
  if (!Valid()) return;
  const bool hasText = !field_->Text().empty();
  login_button_->SetEnabled(hasText);
  if (hasText) login_button_->MakeDefault(true);
}

void ClavView::CheckPassed() {
  if (state_ == LoginState::kChecking) state_ = LoginState::kReady;
}

void ClavView::Refuse(const char* text) {
  Inform(text);
  capture_.Empty();
  field_->SetText("");
  SetButtonState();
}

void ClavView::AddPattern() {
  if (!Valid() || state_ == LoginState::kSending || state_ == LoginState::kWaiting ||
      state_ == LoginState::kLockedOut)
    return;
  if (!asked_word_.empty() && field_->Text() != asked_word_) return Refuse(AskedText().c_str());
  if (!typing::IsPracticeWord(field_->Text())) return Refuse(STR_WRONG_WORD);
  if (capture_.a != typing::kWordPresses) return Refuse(STR_FORBIDDEN);
  last_word_ = field_->Text();
  const std::vector<int32_t> features = typing::ComputeFeatures(capture_);
  capture_.Empty();
  field_->SetText("");
  LaunchProcess(features);
}

void ClavView::SetControls(bool field) {
  field_->SetEnabled(field);
  // "Close" ends a wait as well as the editor: it is never taken away.
  close_button_->SetEnabled(true);
  SetButtonState();
}

void ClavView::LaunchProcess(std::span<const int32_t> features) {
  if (!Valid()) return;
  Message thin;
  platform::status_t sent = judge_->Prepare(features, &thin);
  if (sent == platform::B_BAD_DATA) {
    // No recogniser can judge the typing: nothing is sent, and the user is told how to repair.
    Inform(typing::kUnusableProfileText);
    return;
  }
  if (sent == platform::B_OK) {
    // The acknowledgement, or the reason there is none, comes back as MSG_THINK_SENT.
    sent = send_.Send(thin, platform::Messenger(this), MSG_THINK_SENT);
  }
  if (sent != platform::B_OK) {
    Message failed(MSG_THINK_SENT);
    failed.AddInt32(platform::kOutcomeStatusField, sent);
    state_ = LoginState::kSending;
    SendFailed(failed);
    return;
  }
  state_ = LoginState::kSending;
  SetControls(false);
}

void ClavView::Acknowledged(const Message& outcome) {
  if (state_ != LoginState::kSending) return;
  if (typing::ResultOf(outcome) == typing::SendResult::kAcknowledged) {
    StartWaiting();
    return;
  }
  SendFailed(outcome);
}

void ClavView::SendFailed(const Message& outcome) {
  judge_->Forget();
  state_ = LoginState::kReady;
  asked_word_.clear();  // the login it belonged to was given up
  ShowInstruction();
  SetControls(true);
  switch (typing::ResultOf(outcome)) {
    case typing::SendResult::kLaunchFailed:
      Inform(LaunchKO);
      break;
    case typing::SendResult::kNotAnswering:
      Inform(STR_NOT_ANSWERING);  // a stopped server: the request may still be read later
      break;
    default:
      Inform(STR_INVALID_REPLY);
  }
}

void ClavView::StartWaiting() {
  state_ = LoginState::kWaiting;
  const int32_t attempt = ++attempt_;
  // Watch first, then read the owner: every change after that answer is posted.
  server_watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, platform::Messenger(this),
                                              MSG_SERVER_OWNER);
  server_team_ = platform::roster::OwnerOf(protocol::COGITRON_SIG);
  Message timeout(MSG_LOGIN_TIMEOUT);
  timeout.AddInt32("attempt", attempt);
  platform::PostAfter(platform::Messenger(this), std::move(timeout),
                      platform::bigtime_t(kAnswerTimeoutMs) * 1000);
  if (server_team_.empty()) GiveUpWaiting(STR_SERVER_LEFT);
}

void ClavView::ServerOwnerChanged(const Message& change) {
  std::string team;
  change.FindString(platform::roster::kWatchTeamField, &team);
  if (state_ == LoginState::kWaiting && team != server_team_) GiveUpWaiting(STR_SERVER_LEFT);
}

void ClavView::TimedOut(const Message& timeout) {
  int32_t attempt = 0;
  timeout.FindInt32("attempt", &attempt);
  if (state_ == LoginState::kWaiting && attempt == attempt_) GiveUpWaiting(STR_NO_ANSWER);
}

void ClavView::GiveUpWaiting(const char* text) {
  judge_->Forget();
  Reset();
  Inform(text);
}

void ClavView::LockOut(int ms) {
  if (!Valid()) return;
  judge_->Forget();
  send_.Cancel();
  server_watch_.reset();
  ++attempt_;
  state_ = LoginState::kLockedOut;
  capture_.Empty();
  field_->SetText("");
  field_->SetEnabled(false);
  close_button_->SetEnabled(true);
  SetButtonState();
  asked_word_.clear();
  ShowInstruction();
  const int32_t lock = ++lock_;
  Message over(MSG_LOCK_OVER);
  over.AddInt32("lock", lock);
  platform::PostAfter(platform::Messenger(this), std::move(over), platform::bigtime_t(ms) * 1000);
  Inform(STR_LOCKED_OUT);
}

void ClavView::LockOver(const Message& over) {
  int32_t lock = 0;
  over.FindInt32("lock", &lock);
  if (state_ == LoginState::kLockedOut && lock == lock_) Reset();
}

void ClavView::SetInstructionView(TextView* view, std::string usual) {
  instruction_ = view;
  usual_instruction_ = std::move(usual);
}

std::string ClavView::AskedText() const { return typing::AnotherTypingText(asked_word_); }

void ClavView::ShowInstruction() {
  if (instruction_ != nullptr)
    instruction_->SetText(asked_word_.empty() ? usual_instruction_ : AskedText());
}

void ClavView::AskAnotherTyping() {
  if (!Valid()) return;
  Reset();
  asked_word_ = typing::NextPracticeWord(last_word_);
  ShowInstruction();
}

void ClavView::Reset() {
  if (!Valid()) return;
  asked_word_.clear();
  ShowInstruction();
  send_.Cancel();
  server_watch_.reset();
  ++attempt_;
  state_ = LoginState::kReady;
  capture_.Empty();
  field_->SetText("");
  SetControls(true);
  field_->MakeFocus(true);
}

}  // namespace editor

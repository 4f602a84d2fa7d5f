#include "editor/clav_view.h"

#include "editor/editor_texts.h"
#include "platform/bus/application.h"
#include "platform/gui/alert.h"
#include "platform/gui/window.h"
#include "protocol/protocol.h"
#include "typing/gui/ierror.h"
#include "typing/gui/post_dispatch_invoker.h"
#include "typing/gui/record_key_event.h"
#include "typing/step_up_text.h"
#include "typing/window_codes.h"

namespace editor {

using platform::Message;
using namespace platform::gui;

namespace {

void Inform(const std::string& text, const char* button = "OK") {
  Alert(STR_ALERT_TITLE, text, button).Go();
}

platform::Messenger ApplicationMessenger() {
  return platform::Messenger(static_cast<platform::Looper*>(platform::Application::Current()));
}

}  // namespace

ClavView::ClavView(platform::Rect frame, std::string name, LoginAttempt* attempt)
    : View(frame, std::move(name)), attempt_(attempt) {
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

// Logs the first missing control and returns false. EmptyField and SetControls use the controls
// unchecked, so the path to them has to pass this test first.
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
  // The attempt's own messages and the server's answers go to it (and its conversation) in
  // this window's looper; the view shows what each step says.
  attempt_->ShowOn(Window(), [this](const LoginShow& show) {
    if (Valid()) Show(show);
  });
  login_button_->SetTarget(this);
  login_button_->MakeDefault(true);
  close_button_->SetTarget(ApplicationMessenger());
  SetButtonState();
  field_->MakeFocus(true);
  typing::InstallKeyFilters(*field_, this);
  Window()->PostMessage(typing::MSG_TEST_PHASE);
  // A lock-out begun by an earlier run goes on: restarting the editor gives no fresh tries
  // (nor does a tries file that cannot keep the count: each start begins locked out).
  if (const int64_t remaining = attempt_->Throttle().RemainingLockOutMs(); remaining > 0) {
    Message lockOut(MSG_LOCK_OUT);
    lockOut.AddInt64("ms", remaining);
    Window()->PostMessage(std::move(lockOut));
  }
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

void ClavView::CheckPassed() { checking_ = false; }

// The presence check hides the attempt's own state until CheckPassed, LockOut or a step in Show
// clears checking_.
LoginState ClavView::State() const {
  return checking_ ? LoginState::kChecking : attempt_->State();
}

void ClavView::AddPattern() {
  if (!Valid()) return;
  // Text and key events are handed over together before Show runs, because most outcomes empty
  // both.
  Show(attempt_->Typed(field_->Text(), capture_));
}

void ClavView::Show(const LoginShow& show) {
  using Kind = LoginShow::Kind;
  if (!show.note.empty()) {
    // The application keeps the log: the note goes to it, in its own thread.
    Message line(MSG_LOG_LINE);
    line.AddString("line", show.note);
    ApplicationMessenger().SendMessage(line);
  }
  // A typing that was not sent leaves the login where it was (still before the presence
  // check, perhaps); every other step moves it on.
  if (show.kind != Kind::kRefuseTyping && show.kind != Kind::kTypingTaken) checking_ = false;
  switch (show.kind) {
    case Kind::kNothing:
      return;
    case Kind::kRefuseTyping:
      Inform(show.alert);
      EmptyField();
      return;
    case Kind::kTypingTaken:
      EmptyField();
      ShowInstruction();
      Inform(show.alert);
      return;
    case Kind::kSent:
      EmptyField();
      SetControls(false);
      return;
    case Kind::kSendFailed:
      EmptyField();
      ShowInstruction();
      SetControls(true);
      Inform(show.alert);
      break;
    case Kind::kGivenUp:
      Reset();
      Inform(show.alert);
      break;
    case Kind::kEnded:
      Inform(show.alert, "OK !");
      Reset();
      break;
    case Kind::kAnotherTyping:  // the instruction names the word asked for
    case Kind::kReady:
      Reset();
      return;
    case Kind::kLocksOut:
      Inform(show.alert, "OK !");
      LockOut(kLockOutMs);
      return;
    case Kind::kGranted:
      OpenFirstDocument(show.relearn);
      return;
  }
  // The login that ended had completed the count of refusals.
  if (show.locks_out) LockOut(kLockOutMs);
}

void ClavView::OpenFirstDocument(bool relearn) {
  Message granted(MSG_LOGIN_GRANTED);
  granted.AddBool("relearn", relearn);
  ApplicationMessenger().SendMessage(granted);
}

void ClavView::EmptyField() {
  capture_.Empty();
  field_->SetText("");
  SetButtonState();
}

// The parameter governs only the text field. The login button follows the text, so it stays
// disabled after SetControls(true) on an empty field.
void ClavView::SetControls(bool field) {
  field_->SetEnabled(field);
  // "Close" ends a wait as well as the editor: it is never taken away.
  close_button_->SetEnabled(true);
  SetButtonState();
}

void ClavView::LockOut(int ms) {
  if (!Valid()) return;
  checking_ = false;
  const std::string alert = attempt_->LockOut(ms);
  capture_.Empty();
  field_->SetText("");
  field_->SetEnabled(false);
  close_button_->SetEnabled(true);
  SetButtonState();
  ShowInstruction();
  Inform(alert);
}

void ClavView::SetInstructionView(TextView* view, std::string usual) {
  instruction_ = view;
  usual_instruction_ = std::move(usual);
}

// Does nothing until SetInstructionView has supplied a view. A word the attempt asks for takes the
// place of the usual text, which returns once AskedWord is empty.
void ClavView::ShowInstruction() {
  if (instruction_ == nullptr) return;
  const std::string& asked = attempt_->AskedWord();
  instruction_->SetText(asked.empty() ? usual_instruction_ : typing::AnotherTypingText(asked));
}

void ClavView::Reset() {
  ShowInstruction();
  capture_.Empty();
  field_->SetText("");
  // Comes after the text is cleared, so the login button is judged by the empty field, and before
  // the focus, so the field is enabled when it receives it.
  SetControls(true);
  field_->MakeFocus(true);
}

}  // namespace editor

#pragma once
// ClavView: the login's panel: the word field, "Login" and "Close". It times the typed word
// (the trainer's capture) and hands it to the login attempt (LoginAttempt), which checks it,
// sends it and decides the login; the view shows what each step of the attempt says: the
// alerts, the word a step-up login asks for, the field on or off ("Close" always on), the
// lock-out, and the first document once the login is granted. The window never waits on the
// bus: the attempt's own messages (the send's outcome, the server's name, the timeouts) and
// the server's answers go to the attempt and its conversation, handlers of the window's
// looper, and the attempt hands the view what each step says.
#include <cstdint>
#include <string>

#include "platform/gui/button.h"
#include "platform/gui/text_control.h"
#include "platform/gui/text_view.h"
#include "platform/gui/view.h"
#include "editor/login_attempt.h"
#include "typing/key_capture.h"

namespace editor {

class ClavView : public platform::gui::View {
 public:
  // `attempt` (not owned, not null) checks, sends and decides the login.
  ClavView(platform::Rect frame, std::string name, LoginAttempt* attempt);
  ~ClavView() override;

  void MessageReceived(platform::Message& message) override;
  // Targets, focus, key filters; then asks the window for the presence check (and goes on
  // with a lock-out that began in an earlier run).
  void AllAttached() override;

  // "Login" is enabled exactly when the field holds text (and is then the default button).
  void SetButtonState();
  // Hands the typed word to the attempt.
  void AddPattern();
  // Field, "Login" and "Close" exist; otherwise the internal-error alert, and false.
  bool Valid() const;
  // The presence check passed.
  void CheckPassed();
  // The text view that shows the instruction (not owned), and its usual text.
  void SetInstructionView(platform::gui::TextView* view, std::string usual);
  // Refuses tries for `ms`: says so, empties and disables the field ("Close" stays on);
  // the end of the lock-out makes it Ready again.
  void LockOut(int ms);

  LoginState State() const;
  // The word asked for by the login that goes on (empty: any practice word).
  const std::string& AskedWord() const { return attempt_->AskedWord(); }
  int32_t LockNumber() const { return attempt_->LockNumber(); }
  platform::gui::TextControl* WordField() const { return field_; }
  platform::gui::Button* LoginButton() const { return login_button_; }
  platform::gui::Button* CloseButton() const { return close_button_; }
  const typing::KeyCapture& Capture() const { return capture_; }

 private:
  // Shows what a step of the attempt says.
  void Show(const LoginShow& show);
  // Ready for a new typing: field emptied, enabled and focused, "Login" off, "Close" on; the
  // instruction as the attempt asks.
  void Reset();
  void EmptyField();
  void SetControls(bool field);
  void ShowInstruction();
  void OpenFirstDocument(bool relearn);

  LoginAttempt* attempt_ = nullptr;
  bool checking_ = true;  // the presence check has not passed, and nothing was tried yet
  platform::gui::TextView* instruction_ = nullptr;
  std::string usual_instruction_;
  platform::gui::Button* close_button_ = nullptr;
  platform::gui::Button* login_button_ = nullptr;
  platform::gui::TextControl* field_ = nullptr;
  typing::KeyCapture capture_;
};

}  // namespace editor

#pragma once
// ClavView: the login's panel: the word field, "Login" and "Close". It times the typed word
// (the trainer's capture), checks it, and asks the server to run the trainer's network on
// it. The window never waits on the bus: the request's acknowledgement comes back as a
// message, and while the answer is awaited the view watches the server's name and a 30 s
// bound, either of which returns it to Ready with an alert. After too many refusals in a
// row the application locks it out for a while (LockOut): the field stays disabled until
// the lock-out's timer ends it. When an adaptive login is unsure after a typing it asks for
// the next practice word (AskAnotherTyping): the instruction names that word, and only it is
// taken until the login is decided or given up.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/gui/button.h"
#include "platform/gui/text_control.h"
#include "platform/gui/text_view.h"
#include "platform/gui/view.h"
#include "editor/login_judge.h"
#include "platform/bus/roster.h"
#include "typing/key_capture.h"
#include "typing/gui/server_send.h"

namespace editor {

// How long the login waits for the server's answer after the acknowledgement.
inline constexpr int kAnswerTimeoutMs = 30000;

enum class LoginState {
  kChecking,  // the presence check has not run yet
  kReady,     // the user may type
  kSending,   // the request is on its way, its acknowledgement awaited
  kWaiting,   // acknowledged: the answer comes to the application
  kLockedOut, // too many refusals in a row: no tries until the lock-out ends
};

class ClavView : public platform::gui::View {
 public:
  // `judge` (not owned, not null) builds the login request and judges its answer.
  ClavView(platform::Rect frame, std::string name, LoginJudge* judge);
  ~ClavView() override;

  void MessageReceived(platform::Message& message) override;
  // Targets, focus, key filters; then asks the window for the presence check.
  void AllAttached() override;

  // "Login" is enabled exactly when the field holds text (and is then the default button).
  void SetButtonState();
  // Checks the typed word and, when it passes, sends it (LaunchProcess).
  void AddPattern();
  void LaunchProcess(std::span<const int32_t> features);
  // Field, "Login" and "Close" exist; otherwise the internal-error alert, and false.
  bool Valid() const;
  // The presence check passed.
  void CheckPassed();
  // Ready for a new attempt: field emptied and enabled, "Login" off, "Close" on; the
  // instruction as it was, and any word asked for forgotten.
  void Reset();
  // The login needs one more typing: Ready, and the instruction asks for the practice word
  // after the one typed last.
  void AskAnotherTyping();
  // The word asked for by the login that goes on (empty: any practice word).
  const std::string& AskedWord() const { return asked_word_; }
  // The text view that shows the instruction (not owned), and its usual text.
  void SetInstructionView(platform::gui::TextView* view, std::string usual);
  // Refuses tries for `ms`: says so, empties and disables the field ("Close" stays on);
  // then MSG_LOCK_OVER with "lock" = LockNumber() makes it Ready again.
  void LockOut(int ms);
  int32_t LockNumber() const { return lock_; }

  LoginState State() const { return state_; }
  platform::gui::TextControl* WordField() const { return field_; }
  platform::gui::Button* LoginButton() const { return login_button_; }
  platform::gui::Button* CloseButton() const { return close_button_; }
  const typing::KeyCapture& Capture() const { return capture_; }

 private:
  void Refuse(const char* text);
  void Acknowledged(const platform::Message& outcome);
  // The request failed before it was acknowledged: says why and makes the view Ready.
  void SendFailed(const platform::Message& outcome);
  void StartWaiting();
  void ServerOwnerChanged(const platform::Message& change);
  void TimedOut(const platform::Message& timeout);
  void GiveUpWaiting(const char* text);
  void LockOver(const platform::Message& over);
  void SetControls(bool field);

  void ShowInstruction();
  std::string AskedText() const;  // the instruction that names the asked word

  LoginJudge* judge_ = nullptr;
  platform::gui::TextView* instruction_ = nullptr;
  std::string usual_instruction_;
  std::string last_word_;   // the practice word of the latest typing sent
  std::string asked_word_;  // the word a step-up login asks for
  int32_t lock_ = 0;  // names the current lock-out; the end of an older one is ignored
  platform::gui::Button* close_button_ = nullptr;
  platform::gui::Button* login_button_ = nullptr;
  platform::gui::TextControl* field_ = nullptr;
  typing::KeyCapture capture_;
  typing::ServerSend send_;
  LoginState state_ = LoginState::kChecking;
  int32_t attempt_ = 0;  // names the current wait; a timeout of an older one is ignored
  std::unique_ptr<platform::roster::NameWatch> server_watch_;
  platform::team_id server_team_;  // the server that acknowledged the request
};

}  // namespace editor

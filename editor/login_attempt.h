#pragma once
// LoginAttempt: the editor's login, from the typed word to the lock-out count, in one place.
// For each typing it checks the word, prepares the thinking request by the recogniser of the
// stored network and hands it to its conversation with the server (typing::ServerConversation:
// the send that starts the server when nobody owns its name, the acknowledgement, the server's
// name and a 30 s bound while the answer is awaited, and the rule that an answer decides only
// when it echoes the very vectors this login sent ("YouSend"), and only once). A login given up
// (no acknowledgement, no answer in time, the server gone, the server's error, a lock-out) is
// forgotten, so its late answer decides nothing.
//
// The recogniser is chosen once per login, at its first typing: the adaptive one when the
// networks of the user's profile are stored (typing::ChooseRecognition), the plain rule
// otherwise. An adaptive typing is judged by the profile's ensemble: one thinking request per
// network, one after another through the same conversation, each addressed by the network's
// generation, and the typing scored with the mean of their outputs (typing::EnsembleTyping).
// An adaptive login is a step-up login (recognition::StepUpSession): while it is unsure it
// asks for the next practice word, and each further typing joins the same login as long as
// the stored networks are still the ones it began with, at the same generations. A login is granted or refused
// once however many typings it took, and counts once toward the lock-out (LoginThrottle).
// A login that was unsure once is undecided: it counts as a refusal from then on, written
// before the window asks for the next word, unless it ends granted; a login left there (the
// window closed, the program killed, the server gone between two typings) has been counted.
// After a granted adaptive login its typings may join the user's rows; the profile is then
// saved and the network should be learned again.
//
// The login view hands the attempt its typings, and each step says what the window shows.
// While a login window is open the attempt and its conversation are handlers of its looper:
// the conversation's messages (the send's outcome, a launch outcome, the server's name
// changes, the answer's bound) come to the conversation, which tells the attempt each step,
// the lock-out's end comes to the attempt, and the application routes the server's answers
// straight to it (typing::RouteServerAnswers); what those steps say it hands to the view.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/login_throttle.h"
#include "platform/bus/handler.h"
#include "platform/bus/looper.h"
#include "platform/bus/messenger.h"
#include "platform/core/message.h"
#include "platform/core/result.h"
#include "typing/bus/server_conversation.h"
#include "typing/adaptive_verdict.h"
#include "typing/key_capture.h"
#include "typing/recognition_choice.h"
#include "typing/recognition/step_up_session.h"
#include "typing/recognition/typing_row.h"

namespace editor {

// How long the login waits for the server's answer after the acknowledgement.
inline constexpr int kAnswerTimeoutMs = 30000;

enum class LoginState {
  kChecking,  // the presence check has not run yet (the view's own state)
  kReady,     // the user may type
  kSending,   // the request is on its way, its acknowledgement awaited
  kWaiting,   // acknowledged: the answer comes to the application
  kLockedOut, // too many refusals in a row: no tries until the lock-out ends
};

// What the login window does after a step of the attempt.
struct LoginShow {
  enum class Kind {
    kNothing,        // nothing changes
    kRefuseTyping,   // the typing is not taken: `alert`, then the field is emptied
    kTypingTaken,    // the typing was taken but nothing is sent: the field is emptied, `alert`
    kSent,           // the request is out: the field is emptied and off, "Close" stays on
    kSendFailed,     // no acknowledgement: Ready at once (the field keeps its focus), `alert`
    kGivenUp,        // the wait ended without an answer: Ready, then `alert`
    kEnded,          // a refusal or the server's error: `alert` ("OK !"), then Ready
    kAnotherTyping,  // unsure: Ready, and the instruction names AskedWord()
    kLocksOut,       // a refusal that locks out: `alert` ("OK !"), then LockOut and its alert
    kGranted,        // the first document opens
    kReady,          // a lock-out ended: Ready
  };
  Kind kind = Kind::kNothing;
  std::string alert;
  bool relearn = false;  // kGranted: the user's rows changed and were saved
  // kSendFailed, kGivenUp, kEnded: the login that ended had completed the count of refusals;
  // after `alert` the view locks out (LockOut).
  bool locks_out = false;
  // A line for the program's log, or empty: an answer ignored, a profile that could not be
  // used or saved, a count of refused logins that could not be read or kept.
  std::string note;
};

class LoginAttempt : public platform::Handler {
 public:
  // Shows what a step of the attempt that came by message says (the login view).
  using ShowStep = std::function<void(const LoginShow& show)>;
  // Hands one 'thin' to the server; B_OK when its outcome follows as MSG_THINK_SENT (a seam
  // for tests: by default typing::ServerSend, its outcome to the attempt's conversation, which
  // starts a server that is gone).
  using SendRequest = std::function<platform::status_t(const platform::Message& thin)>;

  // `profile_path`: the user's profile file (empty: the plain recogniser only); `tries_path`
  // keeps the count of refused logins across runs (empty: this run only).
  explicit LoginAttempt(std::string profile_path, std::string tries_path = {},
                        SendRequest send = {});
  ~LoginAttempt() override;

  // The login window opens: the attempt and its conversation join its looper (`window`, from
  // its thread), where the send's outcome, the launch outcomes, the server's name changes,
  // the answer's bound (MSG_THINK_SENT, MSG_SERVER_RELAUNCHED, MSG_SERVER_OWNER,
  // MSG_LOGIN_TIMEOUT: to the conversation), the lock-out's end (MSG_LOCK_OVER) and the
  // server's answers come; `show` shows what each step says.
  void ShowOn(platform::Looper* window, ShowStep show);
  // MSG_LOCK_OVER and the server's answers, and `show` with what the step says.
  void MessageReceived(platform::Message& message) override;

  // The word the user typed, with its key times (only while Ready).
  LoginShow Typed(std::string_view word, const typing::KeyCapture& capture);
  // One of the messages of ShowOn but the answers, handed back at once (tests); kNothing for
  // any other.
  LoginShow HandBack(const platform::Message& message);
  // The server's answer ('thok') or error ('boko'), from the server that owns its name now.
  LoginShow Answer(const platform::Message& answer);
  // Refuses tries for `ms` (after the refusal that locks out, or when a lock-out of an earlier
  // run goes on); MSG_LOCK_OVER with "lock" = LockNumber() then makes the attempt Ready again.
  // Gives the alert that says so (and when the count of tries cannot be kept, why).
  std::string LockOut(int ms);

  LoginState State() const { return state_; }
  // The word a step-up login asks for (empty: any practice word).
  const std::string& AskedWord() const { return asked_word_; }
  int32_t LockNumber() const { return lock_; }
  // An adaptive login is under way: its next typing joins it.
  bool SteppingUp() const { return step_up_.has_value(); }
  // The login that waits for its answer is decided by the adaptive recogniser.
  bool Adaptive() const { return pending_ && pending_->ensemble.has_value(); }
  const LoginThrottle& Throttle() const { return throttle_; }

 private:
  struct PendingLogin {
    std::optional<typing::EnsembleTyping> ensemble;  // an adaptive login's typing
  };
  // The 'thin' for one typing, the profile no recogniser can use, or another failure.
  using Prepared = std::variant<platform::Message, typing::UnusableProfile, platform::Status>;

  // The 'thin' for one typing, by the recogniser of this login (chosen at its first typing).
  Prepared Prepare(std::span<const int32_t> features);
  LoginShow Send(std::span<const int32_t> features);
  // What a step of the conversation shows.
  LoginShow Stepped(const typing::ConversationStep& step);
  void Tell(const LoginShow& show) const;
  // The request of the ensemble's next network for the typing waiting for its answers.
  LoginShow SendNextNetwork();
  LoginShow SendFailed(typing::SendResult result);
  // The wait ends without an answer: the login is forgotten, and the view says `text`.
  LoginShow GiveUp(const char* text);
  LoginShow LockOver(const platform::Message& over);
  LoginShow Decide(const platform::Message& thok);
  LoginShow ServerError(const platform::Message& error);
  // The verdict of an adaptive login on a typing every network has answered.
  LoginShow DecideStepUp(const typing::EnsembleTyping& typing);
  LoginShow Refused();
  LoginShow Granted(bool relearn);
  // The login is forgotten: no answer decides it, and the next typing begins a new one.
  // True when it was undecided and its refusal completed the count: a lock-out begins.
  bool Forget();
  // The step-up login ends without a grant. True when it was undecided and its refusal
  // completed the count: a lock-out begins.
  bool EndStepUp();
  // Ready for a new typing: nothing is sent or awaited any more.
  void BeReady();
  // What the window does next; its line for the log carries the tries file's note, if any.
  LoginShow Show(LoginShow::Kind kind, std::string alert = {});
  LoginShow ShowThenLockOut(LoginShow::Kind kind, std::string alert, bool locks_out);

  std::string profile_path_;
  LoginThrottle throttle_;
  typing::ServerConversation conversation_;
  ShowStep show_;
  LoginState state_ = LoginState::kReady;
  std::optional<PendingLogin> pending_;  // the login whose answer may decide
  std::optional<recognition::StepUpSession> step_up_;  // the adaptive login under way
  std::vector<int32_t> generations_;  // of step_up_'s networks in the store, when it began
  bool undecided_ = false;  // step_up_ was unsure once: it has been counted as a refusal
  std::string last_word_;   // the practice word of the latest typing sent
  std::string asked_word_;  // the word a step-up login asks for
  int32_t lock_ = 0;  // names the current lock-out; the end of an older one is ignored
};

}  // namespace editor

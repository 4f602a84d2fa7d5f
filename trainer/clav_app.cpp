#include "trainer/clav_app.h"

#include <cstdio>

#include "platform/gui/alert.h"
#include "platform/bus/message_runner.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/gui/lancement_app.h"
#include "trainer/trainer_settings.h"
#include "typing/recognition_choice.h"
#include "typing/relearn_message.h"
#include "typing/step_up_text.h"
#include "typing/window_codes.h"

namespace trainer {
namespace {

using platform::Message;
using platform::gui::Alert;

void Tell(const char* title, const std::string& text, const char* button) {
  Alert(title, text, button, nullptr, nullptr, platform::gui::B_WIDTH_AS_USUAL,
        platform::gui::B_INFO_ALERT)
      .Go();
}

}  // namespace

ClavApp::ClavApp() : ClavApp(trainer::SettingsPath(), typing::CurrentProfilePath()) {}

ClavApp::ClavApp(std::string settings_path, std::string profile_path)
    : WindowApplication(protocol::CLAVITO_SIG),
      adaptive_(std::move(settings_path), profile_path) {
  relearner_ = std::make_unique<Relearner>(
      std::move(profile_path), [this](RelearnOutcome outcome, const std::string& detail) {
        adaptive_.SetRelearning(false);
        if (outcome != RelearnOutcome::kRelearned)
          std::fprintf(stderr, "clavito: the background relearn failed (%s%s%s)\n",
                       RelearnOutcomeText(outcome), detail.empty() ? "" : ": ", detail.c_str());
      });
}

ClavApp::~ClavApp() = default;

void ClavApp::ReadyToRun() {
  // One trainer per session: a second one would not be reachable by its signature, and the
  // server's answers would go to the first.
  if (AnotherInstanceRuns()) {
    std::fprintf(stderr, "clavito: another Clavito runs already in this session\n");
    Tell(kAlertTitle, kAlreadyRunning, "OK");
    Quit();
    return;
  }
  AddHandler(relearner_.get());
  progress_ = new TempWindow("bonjour");
  main_ = new ClavWindow(&adaptive_);
  main_->Show();
  // Watch first, then launch: every change of the server's owner from now on is seen.
  watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, platform::Messenger(this),
                                       kServerOwnerChanged);
  if (typing::LancementApp(platform::Messenger(this), kServerLaunched) != platform::B_OK) {
    Tell(kAlertTitle, CantLaunch, "Ok");
    launch_done_ = true;
  }
}

void ClavApp::MessageReceived(Message& message) {
  switch (message.what) {
    case kServerLaunched:
      launch_done_ = true;
      if (!typing::LaunchSucceeded(message)) Tell(kAlertTitle, CantLaunch, "Ok");
      break;
    case typing::MSG_WORKING:
      StartWaiting(Waiting_State);
      break;
    case typing::MSG_TESTING:
      StartWaiting(Waiting_State2);
      break;
    case protocol::MSG_LEARN_OK:
    case protocol::MSG_ERROR:
      if (!FromServer(message)) break;
      if (adaptive_.Request().TakeOwedAnswer(message.ReturnAddress())) {
        std::fprintf(stderr, "clavito: ignored the late answer of a learning given up\n");
        break;
      }
      // A relearn never runs beside a request of the windows (see RelearnRequested).
      if (relearner_->Pending())
        relearner_->Answered(message);
      else
        Answered(message);
      break;
    case protocol::MSG_THINK_OK:
      if (FromServer(message)) Answered(message);
      break;
    case typing::MSG_RELEARN:
      RelearnRequested();
      break;
    case kServerOwnerChanged:
      ServerOwnerChanged(message);
      break;
    case kCancelWait:
      CancelWait();
      break;
    case kLearningWaitOver: {
      int32_t wait = 0;
      message.FindInt32(kWaitField, &wait);
      LearningWaitOver(wait);
      break;
    }
    default:
      WindowApplication::MessageReceived(message);
  }
}

bool ClavApp::FromServer(const Message& message) const {
  return !message.ReturnAddress().empty() &&
         platform::roster::IsOwnedBy(protocol::COGITRON_SIG, message.ReturnAddress());
}

void ClavApp::StartWaiting(const char* text) {
  // A fast server can answer before the acknowledgement has gone through the main window's
  // queue: then nothing is in flight any more, and there is nothing to wait for.
  if (!adaptive_.Request().InFlight()) return;
  waited_server_ = platform::roster::OwnerOf(protocol::COGITRON_SIG);
  waiting_ = true;
  ++wait_number_;
  if (adaptive_.Request().Kind() == RequestKind::kLearn) {
    // A learning the server has not answered in its worst-case time will not be answered.
    Message over(kLearningWaitOver);
    over.AddInt32(kWaitField, wait_number_);
    platform::PostAfter(platform::Messenger(this), std::move(over), learning_wait_bound_);
  }
  Postage(text);
  if (waited_server_.empty()) {
    Message gone(kServerOwnerChanged);
    gone.AddString(platform::roster::kWatchTeamField, "");
    ServerOwnerChanged(gone);
  }
}

void ClavApp::Postage(const std::string& text) {
  // Over the main window's content, where it hides neither the menu bar nor other windows.
  progress_->CenterIn(main_->ContentFrame());
  progress_->Show();
  Message progress(typing::MSG_PROGRESS_TEXT);
  progress.AddString("Texte", text);
  progress_->PostMessage(std::move(progress));
}

void ClavApp::HideProgress() {
  if (!progress_->IsHidden()) progress_->Hide();
}

void ClavApp::Answered(const Message& message) {
  const RequestKind kind = adaptive_.Request().Kind();
  if (!adaptive_.Request().TakeAnswer(message, message.ReturnAddress())) {
    // A late answer to a request given up, or a second answer: it decides nothing.
    std::fprintf(stderr, "clavito: ignored an answer that belongs to no request in flight\n");
    return;
  }
  waiting_ = false;
  HideProgress();
  switch (message.what) {
    case protocol::MSG_LEARN_OK:
      Learned();
      break;
    case protocol::MSG_THINK_OK: {
      const TestVerdict verdict = adaptive_.DecideTest(message);
      // Drawn before the verdict's alert, which may lie over the "Rhythm" window.
      if (main_ != nullptr) main_->RhythmChanged();
      switch (verdict) {
        case TestVerdict::kGranted:
          Tell(kAlertTitle, kGranted, kGrantedButton);
          break;
        case TestVerdict::kDenied:
          Tell(kAlertTitle, kDenied, kDeniedButton);
          break;
        case TestVerdict::kAnotherTyping:
          Tell(kAlertTitle, typing::AnotherTypingText(adaptive_.NextTestWord()), "OK");
          break;
      }
      break;
    }
    case protocol::MSG_ERROR:
      adaptive_.ForgetPendingEnrolment();
      adaptive_.ForgetTest();
      Tell(kAlertTitle, protocol::ErrorText(message), kErrorButton);
      HideProgress();
      if (kind == RequestKind::kLearn) LearningFailed();
      break;
  }
}

void ClavApp::ServerOwnerChanged(const Message& message) {
  std::string team;
  message.FindString(platform::roster::kWatchTeamField, &team);
  if (!waiting_ || team == waited_server_) return;
  // The server that had the request is gone: nothing of it will answer.
  GiveUpWait(false, kServerLeft);
}

void ClavApp::CancelWait() {
  // The server may still run the request: a learning's answer is then owed, a test's is told
  // apart by its vectors.
  if (waiting_) GiveUpWait(true, nullptr);
}

void ClavApp::LearningWaitOver(int32_t wait) {
  if (!waiting_ || wait != wait_number_ || adaptive_.Request().Kind() != RequestKind::kLearn) {
    return;
  }
  // The server may still answer it some day: that answer is owed and decides nothing.
  GiveUpWait(true, kLearningTooLong);
}

void ClavApp::GiveUpWait(bool server_may_answer, const char* text) {
  waiting_ = false;
  const RequestKind kind = adaptive_.Request().Kind();
  adaptive_.Request().GiveUp(waited_server_, server_may_answer);
  adaptive_.ForgetPendingEnrolment();
  adaptive_.ForgetTest();
  HideProgress();
  if (text != nullptr) Tell(kAlertTitle, text, "OK");
  if (kind == RequestKind::kLearn) LearningFailed();
}

void ClavApp::LearningFailed() {
  if (main_ != nullptr && main_->View() != nullptr)
    platform::Messenger(main_->View()).SendMessage(kLearningFailed);
}

void ClavApp::Learned() {
  std::string error;
  if (adaptive_.EnrolLearnedNetwork(&error) != platform::B_OK)
    Tell(kAlertTitle, kProfileNotSaved + error, "OK");
  Tell(kAlertTitle, LearningOK, kLearnedButton);
  if (adaptive_.FirstSittingEnrolled()) Tell(kAlertTitle, kMoreSittings, "OK");
  if (main_ != nullptr) main_->PostMessage(kShowRhythm);
}

void ClavApp::RelearnRequested() {
  // One request with the server at a time: the windows' own request goes first, and the
  // editor asks again after its next accepted login.
  if (adaptive_.RequestInFlight() || waiting_ || relearner_->Pending()) {
    std::fprintf(stderr, "clavito: a request is with the server; the relearn waits for the next login\n");
    return;
  }
  std::string why;
  if (relearner_->Start(&why) == platform::B_OK)
    adaptive_.SetRelearning(true);
  else
    std::fprintf(stderr, "clavito: no relearn: %s\n", why.c_str());
}

void ClavApp::AboutRequested() {
  Tell(kAboutTitle, STR_ABOUT_DESC, kAboutButton);
}

}  // namespace trainer

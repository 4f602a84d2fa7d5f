#include "trainer/clav_app.h"

#include <cstdio>

#include "platform/gui/alert.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/lancement_app.h"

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

ClavApp::ClavApp() : WindowApplication(protocol::CLAVITO_SIG) {}

ClavApp::~ClavApp() = default;

void ClavApp::ReadyToRun() {
  // One trainer per session: a second one would not be reachable by its signature, and the
  // server's answers would go to the first.
  if (AnotherInstanceRuns()) {
    std::fprintf(stderr, "clavito: another Clavito runs already in this session\n");
    Quit();
    return;
  }
  progress_ = new TempWindow("bonjour");
  main_ = new ClavWindow();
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
    case protocol::MSG_WORKING:
      StartWaiting(Waiting_State);
      break;
    case protocol::MSG_TESTING:
      StartWaiting(Waiting_State2);
      break;
    case protocol::MSG_LEARN_OK:
    case protocol::MSG_THINK_OK:
    case protocol::MSG_ERROR:
      if (FromServer(message)) Answered(message);
      break;
    case kServerOwnerChanged:
      ServerOwnerChanged(message);
      break;
    default:
      WindowApplication::MessageReceived(message);
  }
}

bool ClavApp::FromServer(const Message& message) const {
  return !message.ReturnAddress().empty() &&
         platform::roster::IsOwnedBy(protocol::COGITRON_SIG, message.ReturnAddress());
}

void ClavApp::StartWaiting(const char* text) {
  if (early_answers_ > 0) {
    --early_answers_;  // its answer is in already
    return;
  }
  const auto owners = platform::roster::GetAppList(protocol::COGITRON_SIG);
  waited_server_ = owners.empty() ? std::string() : owners.front();
  waiting_ = true;
  Postage(text);
  if (waited_server_.empty()) {
    Message gone(kServerOwnerChanged);
    gone.AddString(platform::roster::kWatchTeamField, "");
    ServerOwnerChanged(gone);
  }
}

void ClavApp::Postage(const std::string& text) {
  progress_->Show();
  Message progress(protocol::MSG_PROGRESS_TEXT);
  progress.AddString("Texte", text);
  progress_->PostMessage(std::move(progress));
}

void ClavApp::HideProgress() {
  if (!progress_->IsHidden()) progress_->Hide();
}

void ClavApp::Answered(const Message& message) {
  if (waiting_)
    waiting_ = false;
  else
    ++early_answers_;
  HideProgress();
  switch (message.what) {
    case protocol::MSG_LEARN_OK:
      Tell(kAlertTitle, LearningOK, kLearnedButton);
      break;
    case protocol::MSG_THINK_OK: {
      double first = 0;
      const bool granted = message.FindDouble(protocol::FIELD_I_THINK, &first) == platform::B_OK &&
                           first > kAcceptance;
      if (granted)
        Tell(kAlertTitle, kGranted, kGrantedButton);
      else
        Tell(kAlertTitle, kDenied, kDeniedButton);
      break;
    }
    case protocol::MSG_ERROR:
      Tell(kAlertTitle, protocol::ErrorText(message), kErrorButton);
      HideProgress();
      break;
  }
}

void ClavApp::ServerOwnerChanged(const Message& message) {
  std::string team;
  message.FindString(platform::roster::kWatchTeamField, &team);
  if (!waiting_ || team == waited_server_) return;
  waiting_ = false;
  HideProgress();
  Tell(kAlertTitle, kServerLeft, "OK");
}

void ClavApp::AboutRequested() {
  Tell(kAboutTitle, STR_ABOUT_DESC, kAboutButton);
}

}  // namespace trainer

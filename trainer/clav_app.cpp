#include "trainer/clav_app.h"

#include <cstdio>

#include "platform/gui/alert.h"
#include "platform/gui/window.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer/trainer_settings.h"
#include "typing/bus/lancement_app.h"
#include "typing/bus/server_send.h"
#include "typing/recognition_choice.h"
#include "typing/relearn_message.h"

namespace trainer {
namespace {

using platform::Message;
using platform::gui::Alert;

void Tell(const char* title, const std::string& text, const char* button) {
  Alert(title, text, button, nullptr, nullptr, platform::gui::B_WIDTH_AS_USUAL,
        platform::gui::B_INFO_ALERT)
      .Go();
}

void LogLine(const std::string& line) { std::fprintf(stderr, "clavito: %s\n", line.c_str()); }

}  // namespace

ClavApp::ClavApp() : ClavApp(trainer::SettingsPath(), typing::CurrentProfilePath()) {}

ClavApp::ClavApp(std::string settings_path, std::string profile_path)
    : WindowApplication(protocol::CLAVITO_SIG),
      adaptive_(std::move(settings_path), profile_path, int64_t(std::time(nullptr)), LogLine),
      session_(std::make_unique<LearningSession>(&adaptive_, std::move(profile_path), LogLine)) {}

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
  // The session watches the server's name first, then the launch: every change of the
  // server's owner from now on is seen.
  AddHandler(session_.get());
  session_->Open();
  typing::RouteServerAnswers(
      *this, session_.get(), {protocol::MSG_LEARN_OK, protocol::MSG_THINK_OK, protocol::MSG_ERROR});
  main_ = new ClavWindow(&adaptive_, session_.get());
  session_->SetMainWindow(main_);
  main_->Show();
  // The server is launched once the start-up question is answered (kStartAnswered).
}

void ClavApp::LaunchServer() {
  if (launch_asked_) return;
  launch_asked_ = true;
  if (typing::LancementApp(platform::Messenger(this), kServerLaunched) != platform::B_OK) {
    Tell(kAlertTitle, CantLaunch, "Ok");
    launch_done_ = true;
  }
}

void ClavApp::MessageReceived(Message& message) {
  switch (message.what) {
    case kStartAnswered:
      LaunchServer();
      break;
    case kServerLaunched:
      launch_done_ = true;
      if (!typing::LaunchSucceeded(message)) Tell(kAlertTitle, CantLaunch, "Ok");
      break;
    case typing::MSG_RELEARN:
      session_->RelearnRequested();
      break;
    default:
      WindowApplication::MessageReceived(message);
  }
}

bool ClavApp::QuitRequested() {
  // The main window asks for the quit when it closes, and is then no longer open. Any other
  // window still open is destroyed with the program's windows.
  for (platform::gui::Window* window : platform::gui::Window::OpenWindows())
    if (window == main_ && !window->AskToQuit()) return false;
  return true;
}

void ClavApp::AboutRequested() {
  Tell(kAboutTitle, STR_ABOUT_DESC, kAboutButton);
}

}  // namespace trainer

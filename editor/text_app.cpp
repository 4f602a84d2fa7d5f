#include "editor/text_app.h"

#include <algorithm>
#include <cstdio>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor/login_decision.h"
#include "editor/relearn_request.h"
#include "editor/text_window.h"
#include "platform/gui/alert.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/gui/lancement_app.h"
#include "typing/recognition_choice.h"
#include "typing/window_codes.h"

namespace editor {

using platform::Message;
using namespace platform::gui;

TextApp::TextApp() : TextApp(typing::CurrentProfilePath(), LoginThrottle::DefaultPath()) {}

TextApp::TextApp(std::string profile_path, std::string tries_path)
    : WindowApplication(protocol::SCRIBIO_SIG),
      judge_(std::move(profile_path)),
      throttle_(std::move(tries_path)),
      trainer_program_(platform::roster::FindProgram("clavito")) {}

TextApp::~TextApp() = default;

void TextApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    // The server answers the editor by its signature, which the first instance owns: this
    // one could never hear the answer to its login.
    Alert(STR_ALERT_TITLE, STR_ALREADY_RUNNING, "OK").Go();
    Quit();
    return;
  }
  open_panel_ = std::make_unique<FilePanel>(B_OPEN_PANEL, platform::Messenger(this), true);
  login_window_ = new ClavWindow(STR_LOGIN_TITLE, &judge_);
  login_window_->Show();
  // A lock-out begun by an earlier run goes on: restarting the editor gives no fresh tries.
  if (const int64_t remaining = throttle_.RemainingLockOutMs(); remaining > 0) {
    Message lockOut(MSG_LOCK_OUT);
    lockOut.AddInt64("ms", remaining);
    login_window_->PostMessage(std::move(lockOut));
  }
  if (typing::LancementApp(platform::Messenger(this), MSG_SERVER_LAUNCHED) != platform::B_OK)
    Alert(STR_ALERT_TITLE, LaunchKO, "Ok").Go();
}

ClavWindow* TextApp::LoginWindow() const {
  if (login_window_ == nullptr) return nullptr;
  const auto open = Window::OpenWindows();
  return std::find(open.begin(), open.end(), login_window_) != open.end() ? login_window_ : nullptr;
}

void TextApp::MessageReceived(Message& message) {
  switch (message.what) {
    case editor::WINDOW_ADD:
      Register(message);
      return;
    case editor::WINDOW_SUBTRACT:
      Unregister();
      return;
    case editor::MENU_OPEN:
      if (open_panel_) open_panel_->Show();
      return;
    case protocol::MSG_THINK_OK:
      DecideLogin(message);
      return;
    case protocol::MSG_ERROR:
      ServerError(message);
      return;
    case MSG_SERVER_LAUNCHED:
      ServerLaunched(message);
      return;
    default:
      WindowApplication::MessageReceived(message);
  }
}

void TextApp::Register(Message& request) {
  bool needId = false;
  const Placement placement = registry_.Register(
      request.FindBool("need_id", &needId) == platform::B_OK ? std::optional<bool>(needId)
                                                             : std::nullopt);
  Message reply(editor::WINDOW_ADDED);
  if (placement.number) reply.AddInt32("new_window_number", *placement.number);
  reply.AddRect("rect", placement.rect);
  request.SendReply(reply);
}

void TextApp::Unregister() {
  if (registry_.Unregister()) Quit();
}

void TextApp::RefsReceived(Message& message) {
  // No document opens before a granted login.
  if (!access_granted_) return;
  platform::EntryRef ref;
  for (int32_t index = 0; message.FindRef("refs", index, &ref) == platform::B_OK; ++index)
    new TextWindow(registry_.windowRect(), ref);
}

bool TextApp::FromRunningServer(const Message& message) {
  return !message.ReturnAddress().empty() &&
         platform::roster::IsOwnedBy(protocol::COGITRON_SIG, message.ReturnAddress());
}

void TextApp::DecideLogin(const Message& answer) {
  ClavWindow* login = LoginWindow();
  if (login == nullptr || !FromRunningServer(answer)) return;
  const std::optional<Judgement> decided = judge_.Decide(answer);
  if (!decided) {
    // A late answer to a login given up, or a second answer: it decides nothing.
    std::fprintf(stderr, "scribio: ignored an answer that belongs to no waiting login\n");
    return;
  }
  const Judgement judgement = *decided;
  if (judgement.another_typing) {
    // Unsure: the same login goes on with the next word; nothing is counted yet.
    login->PostMessage(MSG_ANOTHER_TYPING);
    return;
  }
  if (judgement.verdict == LoginVerdict::kGranted) {
    throttle_.Granted();
    login->Quit();
    login_window_ = nullptr;
    access_granted_ = true;
    new TextWindow(registry_.windowRect());
    // The document window is open already; the relearn runs on its own.
    if (judgement.relearn && RequestRelearn(trainer_program_) != platform::B_OK)
      std::fprintf(stderr, "scribio: could not ask Clavito to learn your typing again\n");
    return;
  }
  const bool locked = throttle_.Refused();
  Alert(STR_ALERT_TITLE, STR_ACCESS_DENIED, "OK !").Go();
  if (ClavWindow* still = LoginWindow())
    still->PostMessage(locked ? MSG_LOCK_OUT : typing::MSG_SET_STEPS);
}

void TextApp::ServerError(const Message& error) {
  // A job of the server failed while the login waited for it: say why, and let the user
  // try again. The error names no request, so it ends the waiting login, whose own answer
  // (should one still come) is then not judged; with no login waiting it is a late error
  // of one given up.
  if (LoginWindow() == nullptr || !FromRunningServer(error) || !judge_.Pending()) return;
  judge_.Forget();
  Alert(STR_ALERT_TITLE, protocol::ErrorText(error), "OK !").Go();
  if (ClavWindow* still = LoginWindow()) still->PostMessage(typing::MSG_SET_STEPS);
}

void TextApp::ServerLaunched(const Message& outcome) {
  if (!typing::LaunchSucceeded(outcome)) Alert(STR_ALERT_TITLE, LaunchKO, "Ok").Go();
}

}  // namespace editor

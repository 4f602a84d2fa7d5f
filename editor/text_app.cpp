#include "editor/text_app.h"

#include <algorithm>
#include <cstdio>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor/relearn_request.h"
#include "editor/text_window.h"
#include "platform/gui/alert.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "typing/bus/lancement_app.h"
#include "typing/recognition_choice.h"

namespace editor {

using platform::Message;
using namespace platform::gui;

TextApp::TextApp() : TextApp(typing::CurrentProfilePath(), LoginThrottle::DefaultPath()) {}

TextApp::TextApp(std::string profile_path, std::string tries_path)
    : WindowApplication(protocol::SCRIBIO_SIG),
      attempt_(std::move(profile_path), std::move(tries_path)),
      trainer_program_(platform::roster::FindProgram("clavito")) {}

TextApp::~TextApp() = default;

void TextApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    // The server answers the editor by its signature, which the first instance owns: this
    // one could never hear the answer to its login. Its documents go to that instance, which
    // opens them (after its login, when that is still open).
    if (!start_refs_ ||
        platform::Messenger(protocol::SCRIBIO_SIG).SendMessage(*start_refs_) != platform::B_OK)
      Alert(STR_ALERT_TITLE, STR_ALREADY_RUNNING, "OK").Go();
    Quit();
    return;
  }
  if (start_refs_) {
    PostMessage(std::move(*start_refs_));
    start_refs_.reset();
  }
  open_panel_ = std::make_unique<FilePanel>(B_OPEN_PANEL, platform::Messenger(this), true);
  login_window_ = new ClavWindow(STR_LOGIN_TITLE, &attempt_);
  login_window_->Show();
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
    case protocol::MSG_ERROR:
      ForwardToLogin(message);
      return;
    case MSG_LOGIN_GRANTED:
      OpenFirstDocument(message);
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
  // No document opens before a granted login: those handed over before it are kept for then.
  platform::EntryRef ref;
  for (int32_t index = 0; message.FindRef("refs", index, &ref) == platform::B_OK; ++index) {
    if (access_granted_)
      new TextWindow(registry_.windowRect(), ref);
    else
      kept_refs_.push_back(ref);
  }
}

bool TextApp::FromRunningServer(const Message& message) {
  return !message.ReturnAddress().empty() &&
         platform::roster::IsOwnedBy(protocol::COGITRON_SIG, message.ReturnAddress());
}

void TextApp::ForwardToLogin(Message& answer) {
  // Only while the login window is open, and only from the server that owns its name now;
  // the attempt takes only the answer of the login that waits.
  ClavWindow* login = LoginWindow();
  if (login == nullptr || !FromRunningServer(answer)) return;
  login->PostMessage(answer, login->View());
}

void TextApp::OpenFirstDocument(const Message& granted) {
  ClavWindow* login = LoginWindow();
  if (login == nullptr) return;
  login->Quit();
  login_window_ = nullptr;
  access_granted_ = true;
  new TextWindow(registry_.windowRect());
  // The documents handed over during the login, each as File > Open opens it.
  for (const platform::EntryRef& ref : kept_refs_) new TextWindow(registry_.windowRect(), ref);
  kept_refs_.clear();
  // The document windows are open already; the relearn runs on its own.
  bool relearn = false;
  if (granted.FindBool("relearn", &relearn) == platform::B_OK && relearn &&
      RequestRelearn(trainer_program_) != platform::B_OK)
    std::fprintf(stderr, "scribio: could not ask Clavito to learn your typing again\n");
}

void TextApp::ServerLaunched(const Message& outcome) {
  if (!typing::LaunchSucceeded(outcome)) Alert(STR_ALERT_TITLE, LaunchKO, "Ok").Go();
}

}  // namespace editor

/*
 * Drives the editor by messages through its states: waiting for the login, open, and locked. Two
 * flags steer it: access_granted_ is set at the first grant and stays set, while locked_ follows
 * each lock and unlock. One grant message serves both cases, and documents that arrive while
 * neither lets them open wait in kept_refs_. Ending while locked or on a signal skips the windows'
 * questions, so the recovery files are written before the windows close.
 */
#include "editor/text_app.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QSessionManager>

#include <algorithm>

#include "editor/clav_window.h"
#include "editor/editor_settings.h"
#include "editor/editor_texts.h"
#include "editor/relearn_request.h"
#include "editor/text_window.h"
#include "platform/gui/alert.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "typing/bus/lancement_app.h"
#include "typing/bus/server_send.h"
#include "typing/recognition_choice.h"

namespace editor {

using platform::Message;
using namespace platform::gui;

TextApp::TextApp() : TextApp(typing::CurrentProfilePath(), LoginThrottle::DefaultPath()) {}

TextApp::TextApp(std::string profile_path, std::string tries_path)
    : WindowApplication(protocol::SCRIBIO_SIG),
      attempt_(std::move(profile_path), std::move(tries_path)),
      trainer_program_(platform::roster::FindProgram("clavito")) {}

TextApp::~TextApp() {
  // Current would point at a destroyed folder once recovery_ goes; a folder that someone else has
  // set since is left alone.
  if (RecoveryFolder::Current() == recovery_.get()) RecoveryFolder::SetCurrent(nullptr);
}

void TextApp::UseRecoveryFolder(std::unique_ptr<RecoveryFolder> folder) {
  if (RecoveryFolder::Current() == recovery_.get()) RecoveryFolder::SetCurrent(nullptr);
  recovery_ = std::move(folder);
  RecoveryFolder::SetCurrent(recovery_.get());
}

void TextApp::ReadyToRun() {
  // Checked before anything else is set up, so a second instance opens no login window and takes
  // over no signals. It ends silently when its documents were passed on; the alert comes when it
  // had none or sending failed.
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
    // Posted to this program itself, so they take the same way as documents from outside; no login
    // has been granted yet, so RefsReceived puts them in kept_refs_.
    PostMessage(std::move(*start_refs_));
    start_refs_.reset();
  }
  if (!recovery_) UseRecoveryFolder(std::make_unique<RecoveryFolder>(RecoveryFolderPath()));
  end_signals_ = std::make_unique<EndSignals>([this](int signal) { EndSignalled(signal); });
  QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
                   [this](QSessionManager&) { SessionEnding(); });
  lock_watch_ = std::make_unique<platform::SessionLockWatch>(platform::Messenger(this), MSG_LOCK_NOW);
  // A value from SetLockAfterMinutes wins, and the settings file is then not read at all.
  if (!lock_after_minutes_) {
    const std::string settings = EditorSettingsPath();
    const platform::Result<double> minutes = LoadLockAfterMinutes(settings);
    lock_after_minutes_ = minutes.ok() ? *minutes : kDefaultLockAfterMinutes;
    if (!minutes.ok()) {
      Log(minutes.status().message());
      Alert(STR_ALERT_TITLE,
            "The settings cannot be read:\n" + minutes.status().message() +
                "\nThe editor locks after 10 minutes without input.",
            "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT)
          .Go();
    }
  }
  // StartIdleWatch starts it after a grant. The callback posts MSG_LOCK_NOW, the message
  // lock_watch_ is also given, so both kinds of lock arrive in MessageReceived.
  idle_ = std::make_unique<IdleWatch>(LockAfterMs(*lock_after_minutes_),
                                      [this] { PostMessage(Message(MSG_LOCK_NOW)); });
  open_panel_ = std::make_unique<FilePanel>(B_OPEN_PANEL, platform::Messenger(this), true);
  // Only while a login window is open (the attempt is a handler of its looper), and only from
  // the server that owns its name now; the attempt takes only the answer of the login that
  // waits.
  typing::RouteServerAnswers(*this, &attempt_, {protocol::MSG_THINK_OK, protocol::MSG_ERROR});
  login_window_ = new ClavWindow(STR_LOGIN_TITLE, &attempt_);
  login_window_->Show();
  // The login window is up before the server is known to run; how the launch went comes back later
  // as MSG_SERVER_LAUNCHED.
  if (typing::LancementApp(platform::Messenger(this), MSG_SERVER_LAUNCHED) != platform::B_OK)
    Alert(STR_ALERT_TITLE, LaunchKO, "Ok").Go();
}

ClavWindow* TextApp::LoginWindow() const {
  if (login_window_ == nullptr) return nullptr;
  // The window may have been closed and destroyed since, so the stored pointer is only compared
  // with the open windows and not followed.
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
      if (open_panel_ && !locked_) open_panel_->Show();
      return;
    case MENU_LOCK:
    case MSG_LOCK_NOW:
      Lock();
      return;
    case MSG_LOGIN_GRANTED:
      OpenFirstDocument(message);
      return;
    case MSG_SERVER_LAUNCHED:
      ServerLaunched(message);
      return;
    case MSG_LOG_LINE: {
      std::string line;
      if (message.FindString("line", &line) == platform::B_OK) Log(line);
      return;
    }
    default:
      WindowApplication::MessageReceived(message);
  }
}

void TextApp::Register(Message& request) {
  bool needId = false;
  // need_id has three states: true, false, and absent, which reaches the registry as nullopt. The
  // reply carries a number only if the placement has one.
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
  // Indexes run from 0 until FindRef fails, so a message without refs opens nothing. While locked
  // the documents wait as well, and the unlock opens them.
  for (int32_t index = 0; message.FindRef("refs", index, &ref) == platform::B_OK; ++index) {
    if (access_granted_ && !locked_)
      new TextWindow(registry_.windowRect(), ref);
    else
      kept_refs_.push_back(ref);
  }
}

void TextApp::OpenFirstDocument(const Message& granted) {
  ClavWindow* login = LoginWindow();
  // Without an open login window a grant is ignored, for example one that arrives after the window
  // was closed.
  if (login == nullptr) return;
  login->Quit();
  login_window_ = nullptr;
  if (locked_) {
    Unlock();
  } else {
    access_granted_ = true;
    new TextWindow(registry_.windowRect());
    OpenKeptDocuments();
    StartIdleWatch();
    // Comes last because each offer waits for an answer; by then the documents handed over are
    // open and the idle watch runs.
    OfferRecoveredDocuments();
  }
  // The document windows are open already; the relearn runs on its own.
  bool relearn = false;
  if (granted.FindBool("relearn", &relearn) == platform::B_OK && relearn &&
      RequestRelearn(trainer_program_) != platform::B_OK)
    Log("could not ask Clavito to learn your typing again");
}

void TextApp::OpenKeptDocuments() {
  // The documents handed over during the login, each as File > Open opens it.
  for (const platform::EntryRef& ref : kept_refs_) new TextWindow(registry_.windowRect(), ref);
  // Emptied so that the next unlock does not open the same documents again.
  kept_refs_.clear();
}

void TextApp::StartIdleWatch() {
  if (idle_) idle_->Start();
}

std::vector<TextWindow*> TextApp::DocumentWindows() {
  std::vector<TextWindow*> windows;
  for (Window* window : Window::OpenWindows())
    if (auto* document = dynamic_cast<TextWindow*>(window)) windows.push_back(document);
  return windows;
}

void TextApp::Lock() {
  // A lock before the first grant or during a lock does nothing, so a second request cannot open a
  // second login window.
  if (!access_granted_ || locked_) return;
  locked_ = true;
  if (idle_) idle_->Stop();
  // Noted before Hide, so that Unlock brings the panel back only if it was open.
  open_panel_was_showing_ = open_panel_ && open_panel_->IsShowing();
  if (open_panel_) open_panel_->Hide();
  for (TextWindow* window : DocumentWindows()) window->Conceal();
  login_window_ = new ClavWindow(STR_LOGIN_TITLE, &attempt_, STR_LOCKED_NOTICE);
  login_window_->Show();
}

void TextApp::Unlock() {
  locked_ = false;
  for (TextWindow* window : DocumentWindows()) window->Reveal();
  if (open_panel_was_showing_ && open_panel_) open_panel_->Show();
  open_panel_was_showing_ = false;
  OpenKeptDocuments();
  StartIdleWatch();
}

platform::Status TextApp::WriteAllRecovery() {
  platform::Status first;
  for (TextWindow* window : DocumentWindows()) {
    const platform::Status written = window->WriteRecovery();
    // One failure does not stop the rest: if the second of three windows fails, the third is still
    // written and the second's error is returned.
    if (first.ok() && !written.ok()) first = written;
  }
  return first;
}

void TextApp::EndDocumentWindows() {
  for (TextWindow* window : DocumentWindows()) window->Quit();
}

bool TextApp::QuitRequested() {
  if (!locked_) return WindowApplication::QuitRequested();
  // Locked: nobody may answer the windows' questions; the recovery files keep the changes.
  const platform::Status written = WriteAllRecovery();
  // Returning false keeps the editor and its concealed windows alive, so text that could not be
  // written is not lost.
  if (!written.ok()) {
    Alert(STR_ALERT_TITLE,
          "Scribio cannot end yet: the unsaved documents cannot be kept.\n" + written.message(),
          "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT)
        .Go();
    return false;
  }
  // With the document windows gone, the base class has none left to ask.
  EndDocumentWindows();
  return WindowApplication::QuitRequested();
}

bool TextApp::SessionEnding() {
  // Nothing is closed here: if the session goes on after all, so does the editor.
  const platform::Status written = WriteAllRecovery();
  if (!written.ok()) Log(written.message());
  return written.ok();
}

void TextApp::EndSignalled(int signal) {
  Log("ending on signal " + std::to_string(signal) +
      "; unsaved documents are kept for the next start");
  // A failure is only logged, since the signal ends the editor regardless; writing comes first
  // because the windows hold the text.
  if (const platform::Status written = WriteAllRecovery(); !written.ok()) Log(written.message());
  EndDocumentWindows();
  for (Window* window : Window::OpenWindows()) window->Quit();
  Quit();
}

void TextApp::OfferRecoveredDocuments() {
  if (!recovery_) return;
  // The folder is read once, before the loop, so files that recovered windows write here are not
  // offered in turn.
  for (RecoveryFolder::Leftover& leftover : recovery_->Leftovers()) {
    if (!leftover.document.ok()) {
      // Damage is never opened: the file is kept aside, and the user told where.
      const platform::Result<std::string> aside = recovery_->SetAside(leftover.name);
      Alert(STR_ALERT_TITLE,
            "A recovery file is damaged and was not opened:\n" + leftover.document.status().message() +
                (aside.ok() ? "\nIt is kept as " + *aside : "\n" + aside.status().message()),
            "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT)
          .Go();
      continue;
    }
    const RecoveredDocument& document = *leftover.document;
    const std::string name = document.path.empty() ? document.title
                                                   : platform::EntryRef::FromPath(document.path).name;
    const std::string when = QDateTime::fromMSecsSinceEpoch(document.changed_ms)
                                 .toString("yyyy-MM-dd HH:mm:ss")
                                 .toStdString();
    const int32_t choice =
        Alert(STR_ALERT_TITLE,
              "\"" + name + "\" has changes that were not saved when Scribio ended.\n"
              "Last changed " + when + ".",
              "Discard", "Recover", nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT)
            .Go();
    // Buttons count from 0: Discard is 0, Recover is 1. If the new window cannot write its own
    // recovery file, the old one stays and can be offered at a later start.
    if (choice == 1) {
      auto* window = new TextWindow(registry_.windowRect(), document);
      // The recovered text has its own file now before the old one goes.
      if (!window->WriteRecovery().ok()) continue;
    }
    recovery_->Remove(leftover.name);
  }
}

void TextApp::ServerLaunched(const Message& outcome) {
  // Success needs no word, as the login window is opened before the launch is asked for.
  if (!typing::LaunchSucceeded(outcome)) Alert(STR_ALERT_TITLE, LaunchKO, "Ok").Go();
}

}  // namespace editor

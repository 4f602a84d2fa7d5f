#pragma once
// TextApp: the application object of scribio. It opens the login window first, makes sure
// the server runs, routes the server's answers straight to the login attempt (LoginAttempt,
// which decides the login, while a login window is open), holds the open panel, opens the first document window once the
// login is granted and the others after it, and keeps the registry of open document windows,
// quitting when the last one closes. Documents handed over while the login window is open
// (the command line, the desktop, a second `scribio FILE`) are kept and opened after the
// grant. A second instance hands its documents to the running one and quits. After a granted
// login that changed the user's rows it asks for the network to be learned again without
// waiting for it.
//
// After the first grant the editor locks again when the session's screen saver or logind
// says so (SessionLockWatch), after the idle time of its settings without input in its
// windows (IdleWatch), or at File > Lock: every document window is concealed, its unsaved
// text written to its recovery file, and the login window comes back with the locked notice;
// its grant shows the windows again as they were and opens the documents handed over
// meanwhile. "Close" there ends the editor once the recovery files are written. SIGTERM,
// SIGHUP and the end of the session write the recovery files too (the signals then end the
// editor). The first grant offers the documents an earlier run left in the recovery folder.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/idle_watch.h"
#include "editor/end_signals.h"
#include "editor/login_attempt.h"
#include "editor/recovery_folder.h"
#include "platform/bus/session_lock_watch.h"
#include "editor/window_registry.h"
#include "platform/gui/file_panel.h"
#include "platform/gui/window_application.h"

namespace editor {

class ClavWindow;
class TextWindow;

class TextApp : public platform::gui::WindowApplication {
 public:
  // The profile of the user running the program.
  TextApp();
  // `tries_path` keeps the count of refused logins across runs (none: this run only).
  explicit TextApp(std::string profile_path, std::string tries_path = {});
  ~TextApp() override;

  // The trainer's executable started for a relearn when no trainer runs (by default the one
  // installed beside this program).
  void SetTrainerProgram(std::string path) { trainer_program_ = std::move(path); }
  const LoginAttempt& Login() const { return attempt_; }
  LoginAttempt& Login() { return attempt_; }

  // The documents of the command line (B_REFS_RECEIVED with "refs"), handed over at the start:
  // to this instance, or, when another instance runs, to that one.
  void HandOverAtStart(platform::Message refs) { start_refs_ = std::move(refs); }

  // Where the application's lines for the log go (a signal that ends it, a recovery file
  // that could not be written then or at the session's end, a relearn that could not be
  // asked for, settings that cannot be read), one line without its end at a time; main gives
  // standard error. Without one they are dropped.
  using LogLine = std::function<void(const std::string& line)>;
  void SetLog(LogLine log) { log_ = std::move(log); }

  // Minutes without input that lock the editor (0: never), instead of its settings file's.
  void SetLockAfterMinutes(double minutes) { lock_after_minutes_ = minutes; }
  // The recovery folder used instead of RecoveryFolderPath() (before Run).
  void UseRecoveryFolder(std::unique_ptr<RecoveryFolder> folder);

  void ReadyToRun() override;
  // While locked: ends the editor once every recovery file is written, without asking the
  // document windows (an alert says why it stays when one cannot be written). Otherwise the
  // windows are asked as usual.
  bool QuitRequested() override;
  void MessageReceived(platform::Message& message) override;
  // Opens a window per "refs" entry after a granted login; before it, keeps them for then.
  void RefsReceived(platform::Message& message) override;

  bool AccessGranted() const { return access_granted_; }
  bool Locked() const { return locked_; }
  // Locks the editor (after a granted login; nothing otherwise or when locked already).
  void Lock();
  // The session manager's end-of-session request: every unsaved document is written to its
  // recovery file. Gives whether all were written.
  bool SessionEnding();
  // SIGTERM or SIGHUP: the recovery files are written and the editor ends without asking.
  void EndSignalled(int signal);
  const IdleWatch* Idle() const { return idle_.get(); }
  const platform::SessionLockWatch* LockWatch() const { return lock_watch_.get(); }
  const WindowRegistry& Registry() const { return registry_; }
  // The login window while it is open; nullptr once it is closed.
  ClavWindow* LoginWindow() const;

 private:
  void Register(platform::Message& request);
  void Unregister();
  void OpenFirstDocument(const platform::Message& granted);
  void Unlock();
  // Offers each document an earlier run left in the recovery folder (Recover / Discard).
  void OfferRecoveredDocuments();
  void OpenKeptDocuments();
  // Writes every document window's recovery file; the first failure, if any.
  platform::Status WriteAllRecovery();
  // Ends every document window without asking (their recovery files stay).
  void EndDocumentWindows();
  static std::vector<TextWindow*> DocumentWindows();
  void StartIdleWatch();
  void ServerLaunched(const platform::Message& outcome);
  void Log(const std::string& line) const {
    if (log_) log_(line);
  }

  LoginAttempt attempt_;
  std::string trainer_program_;
  WindowRegistry registry_;
  ClavWindow* login_window_ = nullptr;  // owned by the window layer; see LoginWindow()
  std::unique_ptr<platform::gui::FilePanel> open_panel_;
  bool access_granted_ = false;
  std::vector<platform::EntryRef> kept_refs_;  // handed over before the grant
  std::optional<platform::Message> start_refs_;
  bool locked_ = false;
  bool open_panel_was_showing_ = false;  // the open panel was open when the editor locked
  std::optional<double> lock_after_minutes_;
  std::unique_ptr<RecoveryFolder> recovery_;
  std::unique_ptr<platform::SessionLockWatch> lock_watch_;
  std::unique_ptr<IdleWatch> idle_;
  std::unique_ptr<EndSignals> end_signals_;
  LogLine log_;
};

}  // namespace editor

#pragma once
// TextApp: the application object of scribio. It opens the login window first, makes sure
// the server runs, turns the server's answer to the login into access or refusal, holds the
// open panel, opens document windows, and keeps the registry of open document windows,
// quitting when the last one closes. The login is decided by the recogniser of the stored
// network (LoginJudge); after an accepted login that changed the user's rows it asks for the
// network to be learned again without waiting for it. Five refusals in a row lock the login
// window out for 30 s.
#include <memory>
#include <string>
#include <vector>

#include "editor/login_judge.h"
#include "editor/login_throttle.h"
#include "editor/window_registry.h"
#include "platform/gui/file_panel.h"
#include "platform/gui/window_application.h"

namespace editor {

class ClavWindow;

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
  const LoginThrottle& Throttle() const { return throttle_; }

  void ReadyToRun() override;
  void MessageReceived(platform::Message& message) override;
  // Opens a window per "refs" entry, only after a granted login.
  void RefsReceived(platform::Message& message) override;

  bool AccessGranted() const { return access_granted_; }
  const WindowRegistry& Registry() const { return registry_; }
  // The login window while it is open; nullptr once it is closed.
  ClavWindow* LoginWindow() const;

 private:
  void Register(platform::Message& request);
  void Unregister();
  void DecideLogin(const platform::Message& answer);
  void ServerError(const platform::Message& error);
  void ServerLaunched(const platform::Message& outcome);
  // Whether a late answer comes from the server that owns its signature now.
  static bool FromRunningServer(const platform::Message& message);

  LoginJudge judge_;
  LoginThrottle throttle_;
  std::string trainer_program_;
  WindowRegistry registry_;
  ClavWindow* login_window_ = nullptr;  // owned by the window layer; see LoginWindow()
  std::unique_ptr<platform::gui::FilePanel> open_panel_;
  bool access_granted_ = false;
};

}  // namespace editor

#pragma once
// ClavWindow: the login window the editor opens first: the login view and a box that shows
// the three practice words. It runs the presence check of a trained network once its view
// is attached, and closing it quits the editor. The window of an editor that locked again
// shows a notice line under the box.
#include <array>
#include <string>

#include "editor/clav_view.h"
#include "platform/gui/text_view.h"
#include "platform/gui/window.h"

namespace editor {

class ClavWindow : public platform::gui::Window {
 public:
  // `attempt` (not owned, not null) is handed to the login view; a non-empty `notice` is
  // shown under the practice words box, in a window that is taller for it.
  ClavWindow(const std::string& title, LoginAttempt* attempt, const std::string& notice = {});
  ~ClavWindow() override;

  // 'kTHO': the presence check; MSG_LOCK_OUT: a lock-out begun in an earlier run goes on
  // (int64 "ms", at most kLockOutMs).
  void MessageReceived(platform::Message& message) override;
  // Asks the application to quit, and agrees.
  bool QuitRequested() override;

  ClavView* View() const { return view_; }
  // The notice line (nullptr when the window has none).
  platform::gui::TextView* Notice() const { return notice_; }

 private:
  void CheckNetwork();
  void TrainerLaunched(const platform::Message& outcome);
  void QuitApplication();

  std::array<platform::gui::TextView*, 7> texts_{};  // number labels, word lines, instruction
  ClavView* view_ = nullptr;
  platform::gui::TextView* notice_ = nullptr;
};

}  // namespace editor

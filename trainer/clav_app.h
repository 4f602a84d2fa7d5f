#pragma once
// ClavApp: the trainer's application. Opens the main window and the learning session (which
// owns the progress window and every request to the server), starts the server without
// waiting for it once the start-up question is answered, and routes the server's answers
// ('leok', 'thok', 'boko') straight to the session (typing::RouteServerAnswers): only answers
// sent by the server's current bus owner count. The editor's 'rlrn' asks the
// session for a background relearn of the adaptive network, without any window changing
// phase. It holds the trainer's adaptive recognition (the setting and the profile). The
// main window alone decides whether the program may end: the auxiliary windows (Rhythm,
// progress) close with it and are never asked.
#include <memory>
#include <string>

#include "platform/gui/window_application.h"
#include "trainer/adaptive_recognition.h"
#include "trainer/clav_window.h"
#include "trainer/learning_session.h"

namespace trainer {

class ClavApp : public platform::gui::WindowApplication {
 public:
  // The settings and the profile of the user running the program.
  ClavApp();
  ClavApp(std::string settings_path, std::string profile_path);
  ~ClavApp() override;

  void MessageReceived(platform::Message& message) override;
  void ReadyToRun() override;
  void AboutRequested() override;
  bool QuitRequested() override;

  ClavWindow* MainWindow() const { return main_; }
  // The server's launch at start-up has given its result.
  bool LaunchDone() const { return launch_done_; }
  AdaptiveRecognition& Adaptive() { return adaptive_; }
  LearningSession& Session() { return *session_; }

 private:
  // Starts the server without waiting for it, once.
  void LaunchServer();

  AdaptiveRecognition adaptive_;
  std::unique_ptr<LearningSession> session_;
  ClavWindow* main_ = nullptr;
  bool launch_asked_ = false;
  bool launch_done_ = false;
};

}  // namespace trainer

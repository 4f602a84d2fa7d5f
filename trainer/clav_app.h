#pragma once
// ClavApp: the trainer's application. Opens the progress and main windows, starts the server
// without waiting for it, shows the progress window while the server works ('kWRK',
// 'kTST'), and turns the server's late answers ('leok', 'thok', 'boko') into alerts. Only
// answers sent by the server's current bus owner count. When the server leaves the bus
// while the progress window waits for its answer, the window is hidden and the user told.
// It holds the trainer's adaptive recognition (the setting, the pending enrolment, the test's
// recogniser) and relearns the adaptive network in the background when the editor asks
// ('rlrn'), without any window changing phase.
#include <memory>
#include <string>

#include "trainer/adaptive_recognition.h"
#include "trainer/relearner.h"

#include "platform/core/bigtime.h"
#include "platform/gui/window_application.h"
#include "protocol/learning_bounds.h"
#include "platform/bus/roster.h"
#include "trainer/clav_window.h"
#include "trainer/temp_window.h"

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

  void Postage(const std::string& text);

  ClavWindow* MainWindow() const { return main_; }
  TempWindow* ProgressWindow() const { return progress_; }
  // The server's launch at start-up has given its result.
  bool LaunchDone() const { return launch_done_; }
  // The progress window waits for the server's answer.
  bool WaitingForAnswer() const { return waiting_; }
  AdaptiveRecognition& Adaptive() { return adaptive_; }
  // How long the progress window waits for a learning's answer before it gives the learning
  // up: by default the server's worst-case learning time (protocol/learning_bounds.h).
  void SetLearningWaitBound(platform::bigtime_t bound) { learning_wait_bound_ = bound; }
  Relearner& Relearning() { return *relearner_; }

 private:
  void StartWaiting(const char* text);
  void HideProgress();
  bool FromServer(const platform::Message& message) const;
  void Answered(const platform::Message& message);
  void ServerOwnerChanged(const platform::Message& message);
  void RelearnRequested();
  void Learned();
  // The learning in flight failed after its acknowledgement: the view returns to the
  // learning phase.
  void LearningFailed();
  // "Cancel" in the progress window: the wait ends, the request is given up.
  void CancelWait();
  // Ends the progress window's wait: the request in flight is given up (`server_may_answer`:
  // the server may still run it), `text` (when not null) is said, and a learning returns the
  // view to the learning phase.
  void GiveUpWait(bool server_may_answer, const char* text);
  // The bound of wait number `wait` has passed: when that wait for a learning still runs, the
  // learning is given up, the user told, and the view returns to the learning phase.
  void LearningWaitOver(int32_t wait);

  AdaptiveRecognition adaptive_;
  std::unique_ptr<Relearner> relearner_;
  TempWindow* progress_ = nullptr;
  ClavWindow* main_ = nullptr;
  std::unique_ptr<platform::roster::NameWatch> watch_;
  bool launch_done_ = false;
  bool waiting_ = false;
  std::string waited_server_;  // the server's bus owner when the wait began
  int32_t wait_number_ = 0;    // counts the waits, so that a bound of an earlier one is ignored
  platform::bigtime_t learning_wait_bound_ = protocol::kWorstLearningSeconds * 1'000'000;
};

}  // namespace trainer

#pragma once
// TempWindow: the progress window shown while the server learns or tests. It shows the
// progress text ('kTXT' with "Texte"), a busy indicator and the time elapsed since the text
// was given. Closing it ends the program.
#include <chrono>
#include <memory>
#include <string>

#include "platform/gui/text_view.h"
#include "platform/gui/window.h"
#include "platform/message_runner.h"
#include "platform/gui/busy_indicator.h"

namespace trainer {

class TempWindow : public platform::gui::Window {
 public:
  // `name` is not shown.
  explicit TempWindow(const std::string& name);

  void MessageReceived(platform::Message& message) override;
  bool QuitRequested() override;

  platform::gui::TextView* ProgressText() const { return text_; }
  platform::gui::TextView* ElapsedText() const { return elapsed_; }
  platform::gui::BusyIndicator* Busy() const { return busy_; }

 private:
  void ShowElapsed();

  platform::gui::TextView* text_ = nullptr;
  platform::gui::BusyIndicator* busy_ = nullptr;
  platform::gui::TextView* elapsed_ = nullptr;
  std::chrono::steady_clock::time_point since_;  // when the progress text was last set
  std::unique_ptr<platform::MessageRunner> tick_;  // the elapsed time's ticks while shown
};

}  // namespace trainer

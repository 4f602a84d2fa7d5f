#pragma once
// TempWindow: the progress window shown while the server learns or tests. It shows the
// progress text ('kTXT' with "Texte"), a busy indicator, the time elapsed since the text
// was given, and "Cancel", which asks its owner (the learning session) to give the wait up.
// Closing it ends the program.
#include <chrono>
#include <memory>
#include <string>

#include "platform/gui/text_view.h"
#include "platform/gui/window.h"
#include "platform/bus/message_runner.h"
#include "platform/bus/messenger.h"
#include "platform/gui/busy_indicator.h"
#include "platform/gui/button.h"

namespace trainer {

class TempWindow : public platform::gui::Window {
 public:
  // `name` is not shown; "Cancel" posts kCancelWait to `cancel_to`.
  TempWindow(const std::string& name, const platform::Messenger& cancel_to);

  void MessageReceived(platform::Message& message) override;
  bool QuitRequested() override;

  platform::gui::TextView* ProgressText() const { return text_; }
  platform::gui::TextView* ElapsedText() const { return elapsed_; }
  platform::gui::BusyIndicator* Busy() const { return busy_; }
  platform::gui::Button* CancelButton() const { return cancel_; }

 private:
  void ShowElapsed();

  platform::gui::TextView* text_ = nullptr;
  platform::gui::BusyIndicator* busy_ = nullptr;
  platform::gui::TextView* elapsed_ = nullptr;
  platform::gui::Button* cancel_ = nullptr;
  std::chrono::steady_clock::time_point since_;  // when the progress text was last set
  std::unique_ptr<platform::MessageRunner> tick_;  // the elapsed time's ticks while shown
};

}  // namespace trainer

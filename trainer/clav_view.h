#pragma once
// ClavView: the trainer's panel of controls (word field, "Test Pattern" and "Record Impostor"
// check boxes, Add, Launch and Clear buttons) and the typing logic behind them: the key
// capture, the Add operation, the pattern book's clear command and the requests to the
// server. Requests never block the window: the outcome of a send comes back as a message, and
// a send starts the server again first when it has stopped. A learning needs impostor words;
// one that fails after its acknowledgement returns the view to the learning phase as it was.
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/text_control.h"
#include "platform/gui/view.h"
#include "trainer/adaptive_recognition.h"
#include "trainer/trainer_state.h"
#include "typing/gui/server_send.h"

namespace trainer {

class ClavView : public platform::gui::View {
 public:
  // `resizingMode` is kept for the window's call; views here do not follow their parent.
  // `adaptive` (not owned, not null) builds the requests and keeps the one in flight.
  explicit ClavView(uint32_t resizingMode = 0, AdaptiveRecognition* adaptive = nullptr);

  void MessageReceived(platform::Message& message) override;
  void AllAttached() override;

  void RecordKeyEvent(const platform::Message& message);
  void AddPattern(const platform::Message* message = nullptr);
  void ClearPattern(const platform::Message* message = nullptr);
  void LaunchProcess(const platform::Message* message = nullptr);
  void SetButtonState();
  // True when every control exists; otherwise reports the first missing one.
  bool Valid();

  platform::gui::Button* LaunchButton() const { return launch_; }
  platform::gui::Button* AddButton() const { return add_; }
  platform::gui::Button* ClearButton() const { return clear_; }
  platform::gui::CheckBox* TestCheckBox() const { return test_; }
  platform::gui::CheckBox* ImpostorCheckBox() const { return impostor_; }
  platform::gui::TextControl* WordField() const { return field_; }
  const TrainerState& State() const { return state_; }
  TrainerState& MutableState() { return state_; }
  // A request of the view is with the server.
  bool RequestPending() const { return adaptive_->Request().InFlight(); }
  // A learning failed after its acknowledgement: the learning phase again, with the book,
  // the check boxes and the buttons as they were when it was launched.
  void ReturnToLearningPhase();
  const std::vector<std::string>& ElementsListe() const { return elements_liste_; }

 private:
  // Tells the window the book's counts and the word expected next ('kBAR').
  void PostCounts();
  void OnLearnSent(const platform::Message& outcome);
  void OnTestSent(const platform::Message& outcome);
  void EnterTestPhase();
  // Records the acknowledgement (or the request given up) with the request in flight; true
  // when the server acknowledged it.
  bool TakeAcknowledgement(const platform::Message& outcome);
  static const char* SendFailureText(const platform::Message& outcome, const char* otherwise);
  void PostToWindow(platform::Message message);
  // Empties the capture and the word field after a refused attempt.
  void Refuse(const char* text);

  AdaptiveRecognition* adaptive_ = nullptr;
  platform::gui::Button* launch_ = nullptr;
  platform::gui::Button* add_ = nullptr;
  platform::gui::CheckBox* impostor_ = nullptr;
  platform::gui::CheckBox* test_ = nullptr;
  platform::gui::Button* clear_ = nullptr;
  platform::gui::TextControl* field_ = nullptr;
  TrainerState state_;
  std::vector<std::string> elements_liste_;
  typing::ServerSend send_;
  struct ControlsBeforeLearning {
    int32_t impostor_value = 0;
    bool impostor_enabled = false;
    bool test_enabled = false;
  };
  ControlsBeforeLearning before_learning_;
};

}  // namespace trainer

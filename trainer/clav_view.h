#pragma once
// ClavView: the trainer's panel of controls (word field, "Test Pattern" and "Record Impostor"
// check boxes, Add, Launch and Clear buttons) and the typing logic behind them: the key
// capture, the Add operation and the pattern book's clear command. "Launch" asks the learning
// session to start a learning or a test and shows what it says: its refusal, then the test
// phase once a learning is acknowledged ('kLAK'), the test slot done with once a test's send
// has its outcome ('kTSD'), and the learning phase as it was when launched when a learning
// fails ('kLFL').
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/text_control.h"
#include "platform/gui/view.h"
#include "trainer/adaptive_recognition.h"
#include "trainer/learning_session.h"
#include "trainer/trainer_state.h"

namespace trainer {

class ClavView : public platform::gui::View {
 public:
  // `resizingMode` is kept for the window's call; views here do not follow their parent.
  // `adaptive` (not owned, not null) holds the setting and the earlier sittings' rows;
  // `session` (not owned, not null) has the requests to the server.
  explicit ClavView(uint32_t resizingMode = 0, AdaptiveRecognition* adaptive = nullptr,
                    LearningSession* session = nullptr);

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
  bool RequestPending() const { return session_->Busy(); }
  // A learning failed after its acknowledgement: the learning phase again, with the book,
  // the check boxes and the buttons as they were when it was launched.
  void ReturnToLearningPhase();
  const std::vector<std::string>& ElementsListe() const { return elements_liste_; }

 private:
  // The start-up question: test with the stored network, or record typings.
  void AskAtStart();
  // Tells the window the book's counts and the word expected next ('kBAR').
  void PostCounts();
  // The learning was acknowledged: the test phase, while the server learns.
  void EnterTestPhase();
  // The test request's send has its outcome: the test slot is done with.
  void TestSendDone();
  void PostToWindow(platform::Message message);
  // Empties the capture and the word field after a refused attempt.
  void Refuse(const char* text);

  AdaptiveRecognition* adaptive_ = nullptr;
  LearningSession* session_ = nullptr;
  platform::gui::Button* launch_ = nullptr;
  platform::gui::Button* add_ = nullptr;
  platform::gui::CheckBox* impostor_ = nullptr;
  platform::gui::CheckBox* test_ = nullptr;
  platform::gui::Button* clear_ = nullptr;
  platform::gui::TextControl* field_ = nullptr;
  TrainerState state_;
  std::vector<std::string> elements_liste_;
  struct ControlsBeforeLearning {
    int32_t impostor_value = 0;
    bool impostor_enabled = false;
    bool test_enabled = false;
  };
  ControlsBeforeLearning before_learning_;
};

}  // namespace trainer

#pragma once
// ClavWindow: the trainer's main window: the "Window" menu, the trainer's view, a status line
// with the pattern counts and the "Steps" panel that tells the user what to type next. It
// turns the view's notifications ('kBAR', 'kSTP', 'kNOT') into the status line and step
// colours, switches to the test phase on 'kTHO' once a trained network is stored, and ends
// the program when closed. Its "Adaptive recognition" item (after "About...") turns the
// adaptive recogniser on and off for the next learning; the choice is saved at once. Its
// "Rhythm" item ('kRHY', also sent by the application after a learning) opens the "Rhythm"
// window with the book's typings and the last test.
#include <array>
#include <memory>

#include "platform/gui/menu.h"
#include "platform/gui/text_view.h"
#include "platform/gui/window.h"
#include "trainer/adaptive_recognition.h"
#include "trainer/clav_view.h"
#include "trainer/learning_session.h"
#include "trainer/rhythm_window.h"

namespace trainer {

class ClavWindow : public platform::gui::Window {
 public:
  // `adaptive` (not owned, outlives the window) holds the setting; without it the window
  // has no "Adaptive recognition" item and the trainer learns with the plain recogniser.
  // `session` (not owned, outlives the window) has the view's requests to the server.
  explicit ClavWindow(AdaptiveRecognition* adaptive = nullptr, LearningSession* session = nullptr);

  void MessageReceived(platform::Message& message) override;
  bool QuitRequested() override;

  void MajStatusBar(const platform::Message& counts);
  std::unique_ptr<platform::gui::Menu> BuildFileMenu();
  // 0: the learning-phase steps; any other value: the test-phase steps.
  void Set_Steps(int flag);
  bool Valid() const;

  ClavView* View() const { return view_; }
  platform::gui::TextView* StatusLine() const { return status_; }
  // Step i (0..3): its number label and its text.
  platform::gui::TextView* StepNumber(int i) const { return numbers_[size_t(i)]; }
  platform::gui::TextView* StepText(int i) const { return texts_[size_t(i)]; }
  platform::gui::MenuBar* Bar() const { return menu_bar_; }
  // The part of the window below its menu bar, in screen coordinates.
  platform::Rect ContentFrame() const;
  platform::gui::MenuItem* AdaptiveItem() const { return adaptive_item_; }
  platform::gui::MenuItem* StrictItem() const { return strict_item_; }
  platform::gui::MenuItem* RhythmItem() const { return rhythm_item_; }
  // The "Rhythm" window; nullptr until first opened.
  RhythmWindow* Rhythm() const { return rhythm_; }
  // What it shows: the book's rows and the last test.
  RhythmFigures CurrentRhythm() const;
  // A test was decided: an open "Rhythm" window shows it at once.
  void RhythmChanged();

 private:
  void TestPhaseRequested();
  void ToggleAdaptive();
  void ToggleStrict();
  void ShowRhythm();
  void Highlight(int step, bool on);
  static void Paint(platform::gui::TextView* view, bool highlighted);

  AdaptiveRecognition* adaptive_ = nullptr;
  platform::gui::MenuItem* adaptive_item_ = nullptr;
  platform::gui::MenuItem* strict_item_ = nullptr;
  platform::gui::MenuItem* rhythm_item_ = nullptr;
  RhythmWindow* rhythm_ = nullptr;  // a window of its own; destroyed with the program's windows
  platform::gui::MenuBar* menu_bar_ = nullptr;
  ClavView* view_ = nullptr;
  platform::gui::TextView* status_ = nullptr;
  std::array<platform::gui::TextView*, 4> numbers_{};
  std::array<platform::gui::TextView*, 4> texts_{};
};

}  // namespace trainer

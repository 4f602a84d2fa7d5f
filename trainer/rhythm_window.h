#pragma once
// RhythmWindow: the "Rhythm" window, a chart of the user's and the impostors' typing rhythm
// over the nine keys of a practice word, with the last test typing over it (rhythm_chart.h).
// Its close box hides it; the trainer's main window opens it again from its menu. It never
// keeps the program from ending: the application's quit closes it. Showing it leaves the
// keyboard with the main window's word field.
#include "platform/gui/chart_view.h"
#include "platform/gui/window.h"
#include "trainer/rhythm_figures.h"

namespace trainer {

class RhythmWindow : public platform::gui::Window {
 public:
  // Its top left corner at `left`, `top` (screen coordinates).
  RhythmWindow(float left, float top);

  void SetFigures(const RhythmFigures& figures);

  platform::gui::ChartView* Chart() const { return chart_; }

 protected:
  // The close box's B_QUIT_REQUESTED hides the window; the application's quit asks
  // QuitRequested, which agrees.
  void DispatchToLooper(platform::Message& message) override;

 private:
  platform::gui::ChartView* chart_ = nullptr;
};

}  // namespace trainer

#include "trainer/rhythm_window.h"

#include "trainer/clav_texts.h"
#include "trainer/rhythm_chart.h"

namespace trainer {
namespace {

constexpr float kWidth = 560, kHeight = 560;

}  // namespace

RhythmWindow::RhythmWindow(float left, float top)
    : Window(platform::Rect{left, top, left + kWidth, top + kHeight}, kRhythmTitle,
             platform::gui::B_TITLED_WINDOW, platform::gui::B_AVOID_FOCUS) {
  chart_ = AddChild(std::make_unique<platform::gui::ChartView>(
      Bounds(), "Rhythm Chart", platform::gui::B_FOLLOW_ALL));
}

void RhythmWindow::SetFigures(const RhythmFigures& figures) { chart_->SetData(RhythmChart(figures)); }

void RhythmWindow::DispatchToLooper(platform::Message& message) {
  if (message.what == platform::B_QUIT_REQUESTED) {
    Hide();
    return;
  }
  Window::DispatchToLooper(message);
}

}  // namespace trainer

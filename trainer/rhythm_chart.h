#pragma once
// The chart of the "Rhythm" window: the rhythm figures as a ChartData, one panel of hold
// times and one of release-to-press gaps over the nine keys, the user's and the impostors'
// typings as series, the last test typing over them, and its score against the threshold as
// a line of text and a gauge.
#include <string>

#include "platform/gui/chart_data.h"
#include "trainer/rhythm_figures.h"

namespace trainer {

inline constexpr platform::gui::rgb_color kUserColour{31, 95, 168, 255};
inline constexpr platform::gui::rgb_color kImpostorColour{222, 110, 30, 255};
inline constexpr platform::gui::rgb_color kTestColour{40, 40, 40, 255};
inline constexpr platform::gui::rgb_color kGrantedColour{30, 140, 60, 255};
inline constexpr platform::gui::rgb_color kDeniedColour{190, 30, 30, 255};

// The sentence on the last test: its score, the threshold and the verdict.
std::string TestSentence(const std::optional<TestResult>& test);

platform::gui::ChartData RhythmChart(const RhythmFigures& figures);

}  // namespace trainer

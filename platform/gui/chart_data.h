#pragma once
// ChartData: what a ChartView draws, as plain values (no Qt): categories along the horizontal
// axis, one or more panels stacked one above the other, each with its own value axis and its
// series of marks, text lines above the panels, and an optional gauge of a score against a
// threshold. The series of the first panel make the legend.
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/color.h"

namespace platform::gui {

// One category's value in a series: a mark at `value` with a bar from value - spread to
// value + spread, and each of `samples` as a small dot beside it.
struct ChartMark {
  bool present = false;
  double value = 0.0;
  double spread = 0.0;
  std::vector<double> samples;
};

enum class ChartMarker { kDot, kDiamond };

struct ChartSeries {
  std::string label;
  rgb_color color;
  ChartMarker marker = ChartMarker::kDot;
  std::vector<ChartMark> marks;  // one per category (missing ones: not present)
};

struct ChartPanel {
  std::string title;
  std::vector<ChartSeries> series;
};

struct ChartNote {
  std::string text;
  rgb_color color;
  bool bold = false;
};

// A bar from 0 to the larger of 1, `value` and `threshold`, filled up to `value`, with a tick
// at `threshold`; filled in `color`.
struct ChartGauge {
  std::string label;
  double value = 0.0;
  double threshold = 0.0;
  rgb_color color;
};

struct ChartData {
  std::vector<std::string> categories;
  std::string category_caption;  // under the horizontal axis
  std::vector<ChartNote> notes;
  std::optional<ChartGauge> gauge;
  std::vector<ChartPanel> panels;
};

}  // namespace platform::gui

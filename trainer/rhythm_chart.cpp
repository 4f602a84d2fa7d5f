#include "trainer/rhythm_chart.h"

#include <cstdio>

#include "trainer/clav_texts.h"

namespace trainer {
namespace {

using platform::gui::ChartMark;
using platform::gui::ChartMarker;
using platform::gui::ChartPanel;
using platform::gui::ChartSeries;

constexpr platform::gui::rgb_color kNoteColour{60, 60, 60, 255};

// Without samples the mark stays empty instead of showing a mean of 0 ms, which would look like a
// real timing. This is what happens to the first key in the gap panel.
ChartMark MarkOf(const TimingSpread& spread) {
  if (spread.count == 0) return {};
  return {true, spread.mean_ms, spread.deviation_ms, spread.samples_ms};
}

// Gives legend labels such as "You (1 typing)" and "Impostors (12 typings)".
std::string Typings(const char* who, int count) {
  return std::string(who) + " (" + std::to_string(count) + (count == 1 ? " typing)" : " typings)");
}

// One series of a typist, of holds or of gaps.
ChartSeries SeriesOf(const TypistRhythm& rhythm, const std::string& label,
                     platform::gui::rgb_color colour, bool holds) {
  ChartSeries series{label, colour, ChartMarker::kDot, {}};
  for (int key = 0; key < kRhythmKeys; ++key) {
    const KeyTimings& timings = rhythm.keys[size_t(key)];
    series.marks.push_back(MarkOf(holds ? timings.hold : timings.gap));
  }
  return series;
}

ChartSeries TestSeries(const TestResult& test, bool holds) {
  ChartSeries series{"Last test", kTestColour, ChartMarker::kDiamond, {}};
  for (int key = 0; key < kRhythmKeys; ++key) {
    // The first key has no key before it and so no gap. An empty mark still has to be pushed, or
    // each later gap would move one key to the left; calling GapMs with key 0 would read the first
    // hold instead.
    if (!holds && key == 0) {
      series.marks.push_back({});
      continue;
    }
    // A test is a single typing, so its deviation is 0 and it has no sample dots.
    series.marks.push_back({true, holds ? HoldMs(test.row, key) : GapMs(test.row, key), 0.0, {}});
  }
  return series;
}

ChartPanel PanelOf(const RhythmFigures& figures, bool holds) {
  ChartPanel panel;
  panel.title = holds ? "How long each key is held (ms)"
                      : "Gap from the previous key's release to this key's press (ms)";
  // A typist without typings is left out altogether, so the legend shows no "(0 typings)" entry.
  if (figures.user.typings > 0)
    panel.series.push_back(SeriesOf(figures.user, Typings("You", figures.user.typings), kUserColour, holds));
  if (figures.impostors.typings > 0)
    panel.series.push_back(SeriesOf(figures.impostors, Typings("Impostors", figures.impostors.typings),
                                    kImpostorColour, holds));
  // The test is added last, after both typists, so that it lies over them.
  if (figures.test) panel.series.push_back(TestSeries(*figures.test, holds));
  return panel;
}

}  // namespace

std::string TestSentence(const std::optional<TestResult>& test) {
  if (!test) return "No test yet: in the test phase, type a word and launch the test.";
  // The verdict is taken from the result and not worked out again from score and threshold, so the
  // sentence cannot contradict the decision that was made.
  const char* verdict = test->granted ? "accepted" : "refused";
  if (!test->scored) return std::string("Last test: the server's answer gave no score, so it was ") + verdict + ".";
  char text[200];
  // The wording follows two different rules. A score equal to the threshold is enough for adaptive
  // recognition ("at least 0.500"), but the plain network output has to exceed it ("more than
  // 0.500").
  if (test->adaptive)
    std::snprintf(text, sizeof text, "Last test: score %.3f, needs at least %.3f (adaptive recognition): %s.",
                  test->score, test->threshold, verdict);
  else
    std::snprintf(text, sizeof text, "Last test: network output %.3f, needs more than %.3f: %s.", test->score,
                  test->threshold, verdict);
  return text;
}

platform::gui::ChartData RhythmChart(const RhythmFigures& figures) {
  platform::gui::ChartData chart;
  for (int key = 1; key <= kRhythmKeys; ++key) chart.categories.push_back(std::to_string(key));
  chart.category_caption = "Key of the practice word (1: its first letter)";
  chart.notes.push_back({"Mean \u00b1 standard deviation of your typings and the impostors'; each typing a small dot.",
                         kNoteColour, false});
  chart.notes.push_back({TestSentence(figures.test),
                         !figures.test ? kNoteColour : figures.test->granted ? kGrantedColour : kDeniedColour,
                         true});
  if (figures.strictness)
    chart.notes.push_back({*figures.strictness == recognition::Strictness::kStrict ? kStrictnessStrict
                                                                                   : kStrictnessNormal,
                           kNoteColour, false});
  if (figures.test && figures.test->scored)
    chart.gauge = platform::gui::ChartGauge{"Score", figures.test->score, figures.test->threshold,
                                            figures.test->granted ? kGrantedColour : kDeniedColour};
  chart.panels.push_back(PanelOf(figures, true));
  chart.panels.push_back(PanelOf(figures, false));
  return chart;
}

}  // namespace trainer

#include "trainer/rhythm_figures.h"

#include <cmath>

namespace trainer {
namespace {

constexpr double kMicrosecondsPerMs = 1000.0;

// With no samples all figures keep their defaults and count is 0, which callers must check before
// using the mean.
TimingSpread SpreadOf(std::vector<double> samples) {
  TimingSpread spread;
  spread.count = int(samples.size());
  if (samples.empty()) return spread;
  double sum = 0.0;
  for (double v : samples) sum += v;
  spread.mean_ms = sum / double(samples.size());
  if (samples.size() > 1) {
    double squares = 0.0;
    for (double v : samples) squares += (v - spread.mean_ms) * (v - spread.mean_ms);
    // Divides by n - 1, the sample deviation, hence the guard for a single sample. For 100 and 120
    // ms the mean is 110, the squares sum to 200 and the deviation is about 14.1 ms.
    spread.deviation_ms = std::sqrt(squares / double(samples.size() - 1));
  }
  spread.samples_ms = std::move(samples);
  return spread;
}

}  // namespace

// The row's layout: hold of key 0, then for key k the hold at 2k - 1 and the gap at 2k.
double HoldMs(const recognition::TypingRow& row, int key) {
  // Key 3 has its hold at index 5 and its gap at 6; nine keys fill indices 0 to 16.
  return row[size_t(key == 0 ? 0 : 2 * key - 1)] / kMicrosecondsPerMs;
}

// The key must be at least 1: index 0 holds the first key's hold, not a gap.
double GapMs(const recognition::TypingRow& row, int key) {
  return row[size_t(2 * key)] / kMicrosecondsPerMs;
}

TypistRhythm RhythmOf(const std::vector<recognition::TypingRow>& rows) {
  TypistRhythm rhythm;
  rhythm.typings = int(rows.size());
  for (int key = 0; key < kRhythmKeys; ++key) {
    std::vector<double> holds, gaps;
    for (const recognition::TypingRow& row : rows) {
      holds.push_back(HoldMs(row, key));
      if (key > 0) gaps.push_back(GapMs(row, key));
    }
    rhythm.keys[size_t(key)] = {SpreadOf(std::move(holds)), SpreadOf(std::move(gaps))};
  }
  return rhythm;
}

RhythmFigures RhythmFiguresOf(const recognition::EnrolmentBook& book,
                              const std::optional<TestResult>& test,
                              std::optional<recognition::Strictness> strictness) {
  return {RhythmOf(book.user_rows), RhythmOf(book.impostor_rows), test, strictness};
}

}  // namespace trainer

#pragma once
// RhythmFigures: what the "Rhythm" window shows, from the pattern book and the last test: for
// each of the nine keys of a practice word, the hold times and the release-to-press gaps
// (from the previous key; key 1 has none) of the user's typings and of the impostors', as
// mean, standard deviation and every single value, in milliseconds; and the last test typing
// with its score against the threshold it was decided by.
#include <array>
#include <optional>
#include <vector>

#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/typing_row.h"

namespace trainer {

inline constexpr int kRhythmKeys = 9;

struct TimingSpread {
  int count = 0;
  double mean_ms = 0.0;
  double deviation_ms = 0.0;  // the sample standard deviation; 0 for fewer than two
  std::vector<double> samples_ms;
};

struct KeyTimings {
  TimingSpread hold;
  TimingSpread gap;  // empty for the first key
};

struct TypistRhythm {
  int typings = 0;
  std::array<KeyTimings, kRhythmKeys> keys;
};

// A test typing and the recogniser's verdict on it.
struct TestResult {
  recognition::TypingRow row{};
  bool adaptive = false;  // scored against the profile; otherwise the network's output
  bool scored = false;    // the answer gave a score (a refused answer may give none)
  double score = 0.0;
  double threshold = 0.0;
  bool granted = false;
};

struct RhythmFigures {
  TypistRhythm user;
  TypistRhythm impostors;
  std::optional<TestResult> test;
  // The strictness the user's profile holds (none: no adaptive profile).
  std::optional<recognition::Strictness> strictness;
};

// The hold of key k (0..8) and the gap before it (k 1..8) in a typing, in milliseconds.
double HoldMs(const recognition::TypingRow& row, int key);
double GapMs(const recognition::TypingRow& row, int key);

TypistRhythm RhythmOf(const std::vector<recognition::TypingRow>& rows);
RhythmFigures RhythmFiguresOf(const recognition::EnrolmentBook& book,
                              const std::optional<TestResult>& test,
                              std::optional<recognition::Strictness> strictness = std::nullopt);

}  // namespace trainer

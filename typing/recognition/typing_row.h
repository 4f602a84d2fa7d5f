#pragma once
// One typing of a practice word as the recognisers see it: the 17 timing values in
// microseconds (hold of key 0, then for keys 1 to 8 the hold and the release-to-press gap).
#include <array>
#include <cstdint>
#include <vector>

namespace recognition {

inline constexpr int kTimingCount = 17;

using TypingRow = std::array<int32_t, kTimingCount>;

// The rows a network is learned from: the user's typings (target 1) and the impostors'
// typings (target 0), oldest first.
struct EnrolmentBook {
  std::vector<TypingRow> user_rows;
  std::vector<TypingRow> impostor_rows;
};

// The learning request's patterns: one input vector and one target per row, user rows first.
struct LearningInputs {
  std::vector<std::vector<double>> inputs;
  std::vector<double> targets;
};

}  // namespace recognition

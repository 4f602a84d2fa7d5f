#pragma once
// What the adaptive recogniser learns about a user's typing from the user's rows alone: the
// mean and spread of each timing value, and how far the user's own typings usually lie from
// the rest of them.
#include <array>
#include <string>
#include <vector>

#include "platform/status.h"
#include "typing/recognition/typing_row.h"

namespace recognition {

// Spreads below this are raised to it: key times are measured in whole milliseconds, so a
// smaller spread only says that the rows happened to agree to the millisecond.
inline constexpr double kSpreadFloorMicros = 1000.0;
// Z-scored inputs are clipped to ±this, so that one odd timing cannot saturate the network.
inline constexpr double kZClip = 5.0;
// The fewest user rows figures are computed from (leave-one-out needs two left after one out).
inline constexpr std::size_t kMinUserRows = 3;

using TimingFigures = std::array<double, kTimingCount>;

struct TypingFigures {
  TimingFigures mean{};    // of each timing value over the user's rows, µs
  TimingFigures sd{};      // standard deviation (divided by n), at least kSpreadFloorMicros
  TimingFigures spread{};  // mean absolute deviation from the mean, at least kSpreadFloorMicros
  double d_med = 0.0;      // median of the user rows' leave-one-out distances
  double d95 = 0.0;        // their 95th percentile (nearest rank)
};

// Computes the figures of `user_rows`. B_BAD_VALUE (with `error` set) when there are fewer
// than kMinUserRows rows or every leave-one-out distance is 0.
platform::status_t ComputeFigures(const std::vector<TypingRow>& user_rows, TypingFigures* figures,
                                  std::string* error = nullptr);

// Scaled-Manhattan distance of a typing to the user's rows: the sum over the timing values of
// |value − mean| / spread.
double ScaledManhattan(const TypingRow& row, const TypingFigures& figures);

// The adaptive network's 18 inputs for a typing: each timing value z-scored by the figures'
// mean and standard deviation and clipped to ±kZClip, then the constant 1.0.
std::vector<double> AdaptiveInputs(const TypingRow& row, const TypingFigures& figures);

}  // namespace recognition

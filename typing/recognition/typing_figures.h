#pragma once
// What the adaptive recogniser learns about a user's typing from the user's rows alone: the
// mean and spread of each timing feature, and how far the user's own typings usually lie from
// the rest of them.
//
// The features are logarithms of times: of each hold, and of each press-to-press interval (the
// previous key's hold plus the release-to-press gap, which alone may be negative). A typist who
// grows faster shortens every time by about the same factor, which on a log scale is one shift
// of every feature, and a long pause no longer outweighs the short times beside it.
#include <array>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "typing/recognition/typing_row.h"

namespace recognition {

// Times below this are raised to it before the logarithm (key times are whole milliseconds).
inline constexpr double kShortestTimeMicros = 1000.0;
// Spreads below this are raised to it: a feature that varies by less than about 1 % only says
// that the rows happened to agree to the millisecond.
inline constexpr double kSpreadFloor = 0.01;
// Z-scored inputs are clipped to ±this, so that one odd timing cannot saturate the network.
inline constexpr double kZClip = 5.0;
// The fewest user rows figures are computed from (leave-one-out needs two left after one out).
inline constexpr std::size_t kMinUserRows = 3;

using TimingFigures = std::array<double, kTimingCount>;

// The features of a typing, in the order of its timing values: ln(hold / 1 s) where the value
// is a hold, ln(press-to-press interval / 1 s) where it is a gap; times floored at
// kShortestTimeMicros.
TimingFigures TimingFeatures(const TypingRow& row);

struct TypingFigures {
  TimingFigures mean{};    // of each feature over the user's rows
  TimingFigures sd{};      // standard deviation (divided by n), at least kSpreadFloor
  TimingFigures spread{};  // mean absolute deviation from the mean, at least kSpreadFloor
  double d_med = 0.0;      // median of the user rows' leave-one-out distances
  double d95 = 0.0;        // their 95th percentile (nearest rank)
};

// Computes the figures of `user_rows`. B_BAD_VALUE (saying why, for the user) when there
// are fewer than kMinUserRows rows or every leave-one-out distance is 0.
platform::Result<TypingFigures> ComputeFigures(const std::vector<TypingRow>& user_rows);

// The distance of each user row to the figures of the other rows, in the rows' order (empty
// for fewer than two rows).
std::vector<double> LeaveOneOutDistances(const std::vector<TypingRow>& user_rows);

// Scaled-Manhattan distance of a typing to the user's rows: the sum over the features of
// |feature − mean| / spread.
double ScaledManhattan(const TypingRow& row, const TypingFigures& figures);

// The adaptive network's 18 inputs for a typing: each feature z-scored by the figures' mean
// and standard deviation and clipped to ±kZClip, then the constant 1.0.
std::vector<double> AdaptiveInputs(const TypingRow& row, const TypingFigures& figures);

}  // namespace recognition

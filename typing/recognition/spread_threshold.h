#pragma once
// The spread's threshold of the adaptive recogniser: where a typing as far out as the user's
// 95th percentile would stand. The recogniser fixes it at enrolment for a small book; the
// chosen-rate rule (impostor_rate.h) falls back on it when it has nothing to choose from.
#include "typing/recognition/typing_figures.h"

namespace recognition {

// The network output's share of the acceptance threshold.
inline constexpr double kNetworkThreshold = 0.9;

// √(0.9 · exp(−d95 / d_med)): where a typing as far out as the user's 95th percentile would
// stand with a network output of 0.9.
double AcceptanceThreshold(const TypingFigures& figures);

}  // namespace recognition

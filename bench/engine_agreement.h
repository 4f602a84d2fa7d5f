#pragma once
// Checks, before the timings, that the three networks the benchmark compares do the same work:
// the engine's server network and the flat reference, started from the same weights, give the
// same outputs, error terms and weights (bit for bit) after the same pattern steps and need the
// same number of training passes; FANN, given the same weights and zero bias weights, computes
// the same forward outputs (to rounding). Each check prints one line; a disagreement prints a
// line starting with "WARNING".
#include <iosfwd>

#include "bench/engine_patterns.h"

// The seed given to srand() before every network is built, so all start from the same weights.
inline constexpr unsigned kWeightSeed = 1;
// The bound on training passes (the procedure itself has none).
inline constexpr long kMaxTrainingPasses = 100000;

// True when every check agrees.
bool Check_Agreement(const TypingPatterns& patterns, std::ostream& out);

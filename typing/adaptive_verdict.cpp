/*
 * Refusal is the starting state of the verdict: an answer from another network shape, or without a
 * finite output, returns it unscored, and only the rest are scored and compared with the profile's
 * threshold.
 */
#include "typing/adaptive_verdict.h"

#include <cmath>

namespace typing {

AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, int32_t network_inputs,
                               std::optional<double> output) {
  AdaptiveVerdict verdict;
  if (network_inputs != recognition::kAdaptiveInputCount || !output || !std::isfinite(*output))
    return verdict;
  verdict.scored = true;
  verdict.score = recognition::ScoreTyping(profile, row, *output);
  verdict.granted = recognition::Accepts(verdict.score, profile.threshold);
  return verdict;
}

}  // namespace typing

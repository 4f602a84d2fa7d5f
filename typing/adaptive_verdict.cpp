#include "typing/adaptive_verdict.h"

#include <cmath>

#include "protocol/codec.h"

namespace typing {

AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, const platform::Message& thok) {
  AdaptiveVerdict verdict;
  const auto decoded = protocol::DecodeThinkAnswer(thok, 1);
  const protocol::ThinkAnswer* answer = decoded.ok() ? &*decoded : nullptr;
  if (answer == nullptr || answer->inputCount != recognition::kAdaptiveInputCount ||
      answer->outputs.empty() || answer->outputs.front().empty())
    return verdict;
  const double output = answer->outputs.front().front();
  if (!std::isfinite(output)) return verdict;
  verdict.scored = true;
  verdict.score = recognition::ScoreTyping(profile, row, output);
  verdict.granted = recognition::Accepts(verdict.score, profile.threshold);
  return verdict;
}

}  // namespace typing

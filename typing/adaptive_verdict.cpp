#include "typing/adaptive_verdict.h"

#include <cmath>
#include <variant>

#include "protocol/codec.h"

namespace typing {

AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, const platform::Message& thok) {
  AdaptiveVerdict verdict;
  const auto decoded = protocol::DecodeThinkAnswer(thok, 1);
  const auto* answer = std::get_if<protocol::ThinkAnswer>(&decoded);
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

/*
 * Turns network outputs into a verdict on one typing. The caller alternates NextRequest and Take
 * until Take returns kDecided, then calls Verdict, which averages the gathered outputs and passes
 * the mean to DecideAdaptive. The size of outputs_ is the shared progress marker: it picks the
 * next generation to ask and tells when the ensemble is complete.
 */
#include "typing/adaptive_verdict.h"

#include <cmath>

#include "protocol/codec.h"

namespace typing {

AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, int32_t network_inputs,
                               std::optional<double> output) {
  AdaptiveVerdict verdict;
  // The default verdict returned here is a refusal: not granted, not scored, score 0.0.
  if (network_inputs != recognition::kAdaptiveInputCount || !output || !std::isfinite(*output))
    return verdict;
  verdict.scored = true;
  verdict.score = recognition::ScoreTyping(profile, row, *output);
  verdict.granted = recognition::Accepts(verdict.score, profile.threshold);
  return verdict;
}


EnsembleTyping::EnsembleTyping(recognition::TypingRow row, std::vector<int32_t> generations)
    : row_(row), generations_(std::move(generations)) {}

platform::Result<platform::Message> EnsembleTyping::NextRequest(
    const recognition::TypingFigures& figures, std::optional<std::string> receiver) const {
  // With three generations and one output gathered, index 1 is asked next; after the third there
  // is nobody left to ask.
  if (outputs_.size() >= generations_.size()) return platform::Status(platform::B_BAD_VALUE);
  return protocol::EncodeTrainerThink(std::move(receiver), generations_[outputs_.size()],
                                      recognition::AdaptiveInputs(row_, figures));
}

EnsembleTyping::Step EnsembleTyping::Take(const platform::Message& thok) {
  // Read once; a reply that cannot be read has no output, and is refused.
  const platform::Result<protocol::ThinkAnswer> answer = protocol::DecodeThinkAnswer(thok, 1);
  const std::optional<double> output = answer.ok() ? answer->FirstOutput() : std::nullopt;
  if (!answer.ok() || answer->inputCount != recognition::kAdaptiveInputCount || !output ||
      !std::isfinite(*output)) {
    // Nothing resets this flag, so outputs gathered earlier or later cannot bring the typing back
    // to a score.
    unscored_ = true;
    return Step::kDecided;
  }
  outputs_.push_back(*output);
  return outputs_.size() < generations_.size() ? Step::kAskNext : Step::kDecided;
}

AdaptiveVerdict EnsembleTyping::Verdict(const recognition::RecognitionProfile& profile) const {
  if (unscored_ || outputs_.size() != generations_.size() || outputs_.empty()) return {};
  return DecideAdaptive(profile, row_, recognition::kAdaptiveInputCount,
                        recognition::EnsembleOutput(outputs_));
}

}  // namespace typing

#include "trainer/adaptive_requests.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/requests.h"
#include "typing/recognition/typing_figures.h"

namespace trainer {

// The adaptive network's hidden layer: as many as the plain network's.
inline constexpr int32_t kAdaptiveHidden = 8;

platform::Status BuildAdaptiveLearnRequest(const recognition::AdaptiveLearning& learning,
                                           platform::Message* message) {
  platform::Result<platform::Message> less = protocol::EncodeTrainerLearning(
      {recognition::kAdaptiveInputCount, kAdaptiveHidden, 1}, learning.inputs.inputs,
      learning.inputs.targets);
  if (!less.ok()) return less.status();
  *message = std::move(less).value();
  return platform::Status();
}

platform::Result<platform::Message> BuildAdaptiveTestRequest(
    const recognition::TypingRow& row, const recognition::TypingFigures& figures) {
  platform::Message thin;
  const platform::Status encoded =
      protocol::EncodeTrainerThink(std::nullopt, recognition::AdaptiveInputs(row, figures), &thin);
  if (!encoded.ok()) return encoded;
  return thin;
}

}  // namespace trainer

#include "trainer/adaptive_requests.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/requests.h"
#include "typing/recognition/typing_figures.h"

namespace trainer {

// The adaptive network's hidden layer: as many as the plain network's.
inline constexpr int32_t kAdaptiveHidden = 8;

platform::status_t BuildAdaptiveLearnRequest(const recognition::AdaptiveLearning& learning,
                                             platform::Message* message) {
  protocol::LearnRequest request;
  request.learning_rate = kLearningRate;
  request.momentum_term = kMomentumTerm;
  request.tolerance = kTolerance;
  request.owner = protocol::CLAVITO_SIG;
  request.layers = {recognition::kAdaptiveInputCount, kAdaptiveHidden, 1};
  request.inputs = learning.inputs.inputs;
  for (double target : learning.inputs.targets) request.outputs.push_back({target});
  platform::Message less(protocol::MSG_LEARN);
  const platform::status_t status = protocol::EncodeLearnRequest(request, &less);
  if (status == platform::B_OK) *message = std::move(less);
  return status;
}

platform::status_t BuildAdaptiveTestRequest(const recognition::TypingRow& row,
                                            const recognition::TypingFigures& figures,
                                            platform::Message* message) {
  protocol::ThinkRequest request;
  request.owner = protocol::CLAVITO_SIG;
  request.generation = 0;
  request.inputs.push_back(recognition::AdaptiveInputs(row, figures));
  platform::Message thin(protocol::MSG_THINK);
  const platform::status_t status = protocol::EncodeThinkRequest(request, &thin);
  if (status == platform::B_OK) *message = std::move(thin);
  return status;
}

}  // namespace trainer

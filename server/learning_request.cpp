/*
 * Refuses learning requests by layer sizes and pattern count alone, so the check can run before
 * the vectors are decoded, and builds the engine's training patterns from an accepted request.
 */
#include "server/learning_request.h"

#include "engine/layer_limits.h"
#include "protocol/protocol.h"

namespace server {

namespace {
platform::Status Refusal(const char* text) { return platform::Status(platform::B_BAD_VALUE, text); }
}  // namespace

platform::Status CheckLearnable(const protocol::LearnRequest& learning, int32_t patterns) {
  if (learning.layers.size() < 2) return Refusal(protocol::ERR_TOO_FEW_LAYERS);
  for (int32_t size : learning.layers) {
    if (size < 1) return Refusal(protocol::ERR_LAYER_SIZE);
  }
  // Comes after the loop above, so the engine's limits are tested only on sizes of at least 1.
  if (CheckLayerSizes(int32_t(learning.layers.size()), learning.layers.data())) {
    return Refusal(protocol::ERR_NETWORK_TOO_LARGE);
  }
  if (patterns > kMaxPatterns) return Refusal(protocol::ERR_TOO_MANY_PATTERNS);
  return platform::Status();
}

std::vector<Configuration> BuildPatterns(protocol::LearnRequest& learning) {
  std::vector<Configuration> patterns;
  patterns.reserve(learning.inputs.size());
  // Stops at the shorter list: 3 inputs with 2 outputs give patterns 1 and 2.
  for (size_t k = 0; k < learning.inputs.size() && k < learning.outputs.size(); ++k) {
    patterns.emplace_back(learning.Inputs(), learning.Outputs(), int32_t(k + 1),
                          learning.inputs[k].data(), learning.outputs[k].data());
    learning.inputs[k] = {};
    learning.outputs[k] = {};
  }
  return patterns;
}

}  // namespace server

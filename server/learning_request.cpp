#include "server/learning_request.h"

#include "engine/layer_limits.h"
#include "protocol/protocol.h"
#include "server/job.h"

namespace server {
namespace {

using platform::B_OK;

// The item count of a field whatever its type; false when it is missing.
bool CountItems(const platform::Message& message, const char* field, int32_t* count) {
  return message.GetInfo(field, nullptr, count) == B_OK;
}

bool HoldsDoubles(const platform::Message& message, const char* field) {
  platform::type_code type = 0;
  return message.GetInfo(field, &type, nullptr) == B_OK && type == platform::B_DOUBLE_TYPE;
}

}  // namespace

const char* ReadLearningRequest(const platform::Message& request, LearningRequest* learning) {
  if (request.FindDouble(protocol::FIELD_LEARNING_RATE, &learning->learning_rate) != B_OK) {
    return protocol::ERR_LEARNING_RATE;
  }
  if (request.FindDouble(protocol::FIELD_MOMENTUM_TERM, &learning->momentum_term) != B_OK) {
    return protocol::ERR_MOMENTUM_TERM;
  }
  if (request.FindDouble(protocol::FIELD_TOLERANCE, &learning->tolerance) != B_OK) {
    return protocol::ERR_TOLERANCE;
  }
  int32_t layer_count = 0;
  if (!CountItems(request, protocol::FIELD_NEURONS_IN_LAYER, &layer_count)) {
    return protocol::ERR_LAYERS;
  }
  learning->layers.assign(size_t(layer_count), 0);
  for (int32_t i = 0; i < layer_count; ++i) {
    request.FindInt32(protocol::FIELD_NEURONS_IN_LAYER, i, &learning->layers[size_t(i)]);
  }
  int32_t inputs = 0;
  if (!CountItems(request, protocol::FIELD_INPUT_VALUES, &inputs)) {
    return protocol::ERR_INPUT_VALUES;
  }
  int32_t outputs = 0;
  if (!CountItems(request, protocol::FIELD_OUTPUT_VALUES, &outputs)) {
    return protocol::ERR_OUTPUT_VALUES;
  }
  if (inputs != outputs) return protocol::ERR_PATTERN_COUNTS;
  learning->patterns = inputs;
  return nullptr;
}

const char* CheckLearnable(const platform::Message& request, const LearningRequest& learning) {
  if (learning.layers.size() < 2) return protocol::ERR_TOO_FEW_LAYERS;
  for (int32_t size : learning.layers) {
    if (size < 1) return protocol::ERR_LAYER_SIZE;
  }
  if (CheckLayerSizes(int32_t(learning.layers.size()), learning.layers.data())) {
    return protocol::ERR_NETWORK_TOO_LARGE;
  }
  if (learning.patterns > kMaxPatterns) return protocol::ERR_TOO_MANY_PATTERNS;
  if (!HoldsDoubles(request, protocol::FIELD_INPUT_VALUES) ||
      !HoldsDoubles(request, protocol::FIELD_OUTPUT_VALUES)) {
    return protocol::ERR_VECTOR_TYPE;
  }
  std::vector<double> values;
  for (int32_t k = 0; k < learning.patterns; ++k) {
    if (ReadVector(request, protocol::FIELD_INPUT_VALUES, k, learning.Inputs(), &values) !=
            VectorRead::kRead ||
        ReadVector(request, protocol::FIELD_OUTPUT_VALUES, k, learning.Outputs(), &values) !=
            VectorRead::kRead) {
      return protocol::ERR_VECTOR_TOO_SHORT;
    }
  }
  return nullptr;
}

std::vector<Configuration> BuildPatterns(const platform::Message& request,
                                         const LearningRequest& learning) {
  std::vector<Configuration> patterns;
  patterns.reserve(size_t(learning.patterns));
  std::vector<double> inputs;
  std::vector<double> outputs;
  for (int32_t k = 0; k < learning.patterns; ++k) {
    ReadVector(request, protocol::FIELD_INPUT_VALUES, k, learning.Inputs(), &inputs);
    ReadVector(request, protocol::FIELD_OUTPUT_VALUES, k, learning.Outputs(), &outputs);
    patterns.emplace_back(learning.Inputs(), learning.Outputs(), k + 1, inputs.data(),
                          outputs.data());
  }
  return patterns;
}

}  // namespace server

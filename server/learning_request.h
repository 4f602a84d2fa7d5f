#pragma once
// Reading a learning request ('less'): its parameters in the order the server checks them,
// the limits of what the server learns, and its vectors as training patterns.
#include <cstdint>
#include <vector>

#include "engine/configuration.h"
#include "platform/message.h"

namespace server {

// The most patterns one request may hold.
inline constexpr int32_t kMaxPatterns = 3500;

struct LearningRequest {
  double learning_rate = 0.0;
  double momentum_term = 0.0;
  double tolerance = 0.0;
  std::vector<int32_t> layers;  // input layer first; an item that is no int32 reads as 0
  int32_t patterns = 0;         // items of "input_values" (and of "output_values")

  int32_t Inputs() const { return layers.empty() ? 0 : layers.front(); }
  int32_t Outputs() const { return layers.empty() ? 0 : layers.back(); }
};

// Reads the parameters, the layer sizes and the pattern count, stopping at the first field
// that is missing or of another type. Gives nullptr, or the protocol's text for that field.
const char* ReadLearningRequest(const platform::Message& request, LearningRequest* learning);

// Tests what the engine needs and the protocol promises but does not check: at most
// kMaxPatterns patterns, at least two layers of at least one neuron, a network the engine can
// build, vector fields of doubles with items at least as long as their layers. Gives nullptr,
// or the text telling the client what is wrong.
const char* CheckLearnable(const platform::Message& request, const LearningRequest& learning);

// The training patterns of a request that passed both checks: pattern k (from 0) has the
// identifier k + 1, the first N_in doubles of input item k and the first N_out of output item k.
std::vector<Configuration> BuildPatterns(const platform::Message& request,
                                         const LearningRequest& learning);

}  // namespace server

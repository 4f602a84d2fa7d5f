#pragma once
// What the server asks of a learning request ('less') beyond the protocol: the limits of what
// it learns, and the training patterns it builds from the request's vectors.
#include <cstdint>
#include <vector>

#include "engine/configuration.h"
#include "protocol/codec.h"

namespace server {

// The most patterns one request may hold.
inline constexpr int32_t kMaxPatterns = 3500;

// Tests what the engine needs and the protocol promises but does not check, on the parameters
// and layers the codec has read before the vectors (protocol::LearnShapeCheck, given to
// protocol::DecodeLearnRequest): at least two layers of at least one neuron, a network the
// engine can build, at most kMaxPatterns patterns. A failure is B_BAD_VALUE with the text
// telling the client what is wrong.
platform::Status CheckLearnable(const protocol::LearnRequest& learning, int32_t patterns);

// The training patterns of a decoded request: pattern k (from 0) has the identifier k + 1,
// the input vector inputs[k] and the target vector outputs[k]. Frees the request's vectors
// as it goes, so that each pattern is held once.
std::vector<Configuration> BuildPatterns(protocol::LearnRequest& learning);

}  // namespace server

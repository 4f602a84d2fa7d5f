#pragma once
// The adaptive recogniser's verdict on the server's answer to one typing: the answer must
// come from the adaptive network (18 inputs: a network of another shape was not learned with
// the profile's figures) and hold a finite output, and the typing's score must reach the
// profile's threshold.
#include <cstdint>
#include <optional>

#include "typing/recognition/adaptive_recogniser.h"

namespace typing {

struct AdaptiveVerdict {
  bool granted = false;
  double score = 0.0;  // meaningful when `scored`
  bool scored = false;  // the answer was a 'thok' of the adaptive network
};

// `network_inputs` is the input layer size of the network that answered, `output` its output
// for the typing (none: it gave none).
AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, int32_t network_inputs,
                               std::optional<double> output);

}  // namespace typing

#pragma once
// The adaptive recogniser's verdict on the server's answer to one typing: the answer must
// come from the adaptive network (18 inputs: a network of another shape was not learned with
// the profile's figures), and the typing's score must reach the profile's threshold.
#include "platform/core/message.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace typing {

struct AdaptiveVerdict {
  bool granted = false;
  double score = 0.0;  // meaningful when `scored`
  bool scored = false;  // the answer was a 'thok' of the adaptive network
};

AdaptiveVerdict DecideAdaptive(const recognition::RecognitionProfile& profile,
                               const recognition::TypingRow& row, const platform::Message& thok);

}  // namespace typing

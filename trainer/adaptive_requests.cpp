#include "trainer/adaptive_requests.h"

#include <chrono>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/requests.h"
#include "typing/recognition/typing_figures.h"

namespace trainer {

// The adaptive network's hidden layer: as many as the plain network's.
inline constexpr int32_t kAdaptiveHidden = 8;

platform::Result<platform::Message> BuildAdaptiveLearnRequest(
    const recognition::AdaptiveLearning& learning) {
  return protocol::EncodeTrainerLearning({recognition::kAdaptiveInputCount, kAdaptiveHidden, 1},
                                         learning.inputs.inputs, learning.inputs.targets);
}

platform::bigtime_t DelayBeforeNextNetwork(platform::bigtime_t now) {
  constexpr platform::bigtime_t kSecond = 1'000'000;
  // A little past the second's start: the server's clock is read a moment after ours.
  constexpr platform::bigtime_t kMargin = 20'000;
  return kSecond - now % kSecond + kMargin;
}

platform::bigtime_t DelayBeforeNextNetwork() {
  return DelayBeforeNextNetwork(std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
}

platform::Result<platform::Message> BuildAdaptiveTestRequest(
    const recognition::TypingRow& row, const recognition::TypingFigures& figures,
    int32_t generation) {
  return protocol::EncodeTrainerThink(std::nullopt, generation,
                                      recognition::AdaptiveInputs(row, figures));
}

}  // namespace trainer

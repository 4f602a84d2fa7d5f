#pragma once
// The trainer's requests for the adaptive recogniser: the learning request of the adaptive
// network (layers 18, 8, 1: the z-scored log features and the constant input) with the same
// learning parameters as the plain one, and the thinking request of one typing.
#include "platform/core/message.h"
#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace trainer {

// 'less': owner the trainer, layers kAdaptiveInputCount, 8, 1, rate, momentum and tolerance
// of requests.h, one pattern per row of `learning`.
platform::Status BuildAdaptiveLearnRequest(const recognition::AdaptiveLearning& learning,
                                           platform::Message* message);

// 'thin': owner and receiver the trainer, generation 0, the typing's adaptive inputs.
platform::Result<platform::Message> BuildAdaptiveTestRequest(
    const recognition::TypingRow& row, const recognition::TypingFigures& figures);

}  // namespace trainer

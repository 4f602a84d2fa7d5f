#pragma once
// The trainer's requests for the adaptive recogniser: the learning request of one adaptive
// network (layers 18, 8, 1: the z-scored log features and the constant input) with the same
// learning parameters as the plain one, and the thinking request of one typing.
#include <cstdint>

#include "platform/core/bigtime.h"
#include "platform/core/message.h"
#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace trainer {

// 'less': owner the trainer, layers kAdaptiveInputCount, 8, 1, rate, momentum and tolerance
// of requests.h, one pattern per row of `learning`. The server seeds each learning's initial
// weights itself (with the second its job starts), so each learning of an ensemble sent in
// another second learns another network from the same patterns.
platform::Result<platform::Message> BuildAdaptiveLearnRequest(
    const recognition::AdaptiveLearning& learning);

// How long an ensemble's next learning waits after the 'leok' of the one before, which came at
// `now` (microseconds since the epoch): until the next second has begun, so that its job
// starts in a later second than the one before. The server seeds each learning with that
// second, and two learnings of the same patterns from one seed would learn one network twice.
platform::bigtime_t DelayBeforeNextNetwork(platform::bigtime_t now);
// The same from the clock now.
platform::bigtime_t DelayBeforeNextNetwork();

// 'thin': owner and receiver the trainer, the stored network of `generation` (0 the newest),
// the typing's adaptive inputs.
platform::Result<platform::Message> BuildAdaptiveTestRequest(
    const recognition::TypingRow& row, const recognition::TypingFigures& figures,
    int32_t generation = 0);

}  // namespace trainer

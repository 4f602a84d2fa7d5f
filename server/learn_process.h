#pragma once
// LearnProcess: carries out one learning request ('less'): validates it, trains a network of
// the requested shape on its patterns, stores it as the owner's newest network and answers
// the owner with 'leok' or 'boko'.
#include <cstdint>

#include "server/job.h"

namespace server {

// Training that has not met every pattern after this many passes gives up.
inline constexpr int64_t kMaxTrainingPasses = 100000;

// Runs the job to its end; 0 after a stored network, -1 after any failure.
int32_t LearnProcess(Job job);

}  // namespace server

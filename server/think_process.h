#pragma once
// ThinkProcess: carries out one thinking request ('thin'): finds the owner's stored network of
// the asked generation, runs it on every input vector and answers with 'thok' or 'boko'.
#include <cstdint>

#include "server/job.h"

namespace server {

// Runs the job to its end; 0 when the result was built, 1 when the job ended early.
int32_t ThinkProcess(Job job);

}  // namespace server

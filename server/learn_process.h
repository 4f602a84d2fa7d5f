#pragma once
// LearnProcess: carries out one learning request ('less'): validates it, trains a network of
// the requested shape on its patterns, stores it as the owner's newest network and answers
// the owner with 'leok' or 'boko'.
#include <cstdint>

#include <string>
#include <vector>

#include "server/job.h"
#include "server/learning_request.h"

namespace server {

// Training that has not met every pattern after this many passes gives up.
inline constexpr int64_t kMaxTrainingPasses = 100000;

// Links between consecutive layers of a network of `layers`.
int64_t LinkCount(const std::vector<int32_t>& layers);
// The passes one job may train on `patterns` patterns: kMaxTrainingPasses, fewer when
// passes x links x patterns would pass kMaxLinkUpdates (0 when not one pass fits).
long PassesWithinBound(const std::vector<int32_t>& layers, int32_t patterns);

// Writes a learned network (the text `writer` gives) into the store and enters it as the
// owner's newest, as a job started at `second` does. Success when it is stored, else a
// failure whose message is the 'boko' text the owner is told: the store is then as it was,
// without the new file.
platform::Status StoreLearnedNetwork(store::NetworkStore& store, int64_t second,
                                     const store::NetworkWriter& writer, const std::string& owner);

// Runs the job to its end; 0 after a stored network, -1 after any failure.
int32_t LearnProcess(Job job);

}  // namespace server

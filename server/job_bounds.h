#pragma once
// What the server's jobs may cost, and the texts of the 'boko' that refuse the rest. Each
// bound lies far above what the trainer asks for: a 17-8-1 network (144 links), at most 100
// patterns, converging in at most about 100000 passes, in requests of about 15 KB.
#include <cstddef>
#include <cstdint>

#include "protocol/learning_bounds.h"

namespace server {

// Learning: passes x links x patterns of one job (protocol/learning_bounds.h, where the
// clients read the worst-case learning time that follows from it). Training that would pass
// it gives up with the not-converged text, as at the pass cap.
inline constexpr int64_t kMaxLinkUpdates = protocol::kMaxLinkUpdates;

// Jobs running at once, learning and thinking apart, so that learns that train to their bound
// never hold back the thinking requests of a login. Further requests are acknowledged at once
// and wait in arrival order.
inline constexpr int kMaxRunningLearningJobs = 4;
inline constexpr int kMaxRunningThinkingJobs = 8;

// Bytes of requests the server holds at once, waiting or running: eight requests of the
// largest size the bus carries. A request that would pass it is refused at once.
inline constexpr size_t kMaxHeldRequestBytes = size_t(256) << 20;

// 'boko' texts of these bounds.
inline constexpr const char* ERR_SERVER_BUSY =
    "The server holds too many requests: send the request again later";
inline constexpr const char* ERR_ANSWER_TOO_BIG =
    "The answer would be too big to send: send fewer input vectors at once";

}  // namespace server

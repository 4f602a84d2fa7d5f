#pragma once
// The bound of one learning job's work and the longest a client waits for its answer, shared
// by the server (which enforces the bound) and the clients (which wait no longer than it).
#include <cstdint>

namespace protocol {

// passes x links x patterns of one learning job. The trainer's worst case is 100000 x 144 x
// 100 = 1.44e9; at about 2 ns per link and pattern this bound is some 40 s of one core.
inline constexpr int64_t kMaxLinkUpdates = 20'000'000'000;

// The slowest a link update is taken to be anywhere the server runs (an old core, a loaded
// machine, a sanitizer build): 12.5 ns, some six times the usual.
inline constexpr int64_t kSlowestLinkUpdatePicoseconds = 12'500;

// The worst-case time of one learning job, from its acknowledgement to its 'leok' or 'boko':
// training to the bound at the slowest speed (250 s), plus writing and entering the network
// file. A client that has heard nothing after it may give the learning up.
inline constexpr int64_t kWorstLearningSeconds = 300;
static_assert(kMaxLinkUpdates / 1000 * kSlowestLinkUpdatePicoseconds / 1'000'000'000 <
                  kWorstLearningSeconds,
              "the worst-case learning time must cover training to the bound");

}  // namespace protocol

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
// and wait; the slots are shared fairly between senders (server/job_queue.h), each sender
// running at most kMaxRunningJobsPerSender of its jobs of one kind at once.
inline constexpr int kMaxRunningLearningJobs = 4;
inline constexpr int kMaxRunningThinkingJobs = 8;
inline constexpr int kMaxRunningJobsPerSender = 2;

// Bytes of memory the server's requests hold at once, waiting or running (docs/bounds.md):
// each request's message as it lies in memory (fields, names, items and their bookkeeping),
// twice (its job decodes the request beside the message before it drops the message, and a
// learning job builds its patterns beside the decoded vectors), each job's network while it
// is built or read and used, and a thinking job's answer while it is made and sent. A request
// that would pass it is refused at once, a job whose network or answer would pass it ends
// with the busy text.
inline constexpr size_t kMaxHeldRequestBytes = size_t(256) << 20;

// What a network of the engine holds in memory, per link and per node (measured in resident
// memory: about 200 and 270 bytes, every link and node being objects of their own with their
// value sets and their places in the nodes' lists of links).
inline constexpr size_t kNetworkBytesPerLink = 208;
inline constexpr size_t kNetworkBytesPerNode = 288;

// The largest request the server takes: the bus's own bound (32 MiB - 64 KiB), since the
// largest learning request of an allowed shape (3500 patterns of up to 100000 values) and the
// largest thinking request whose answer can travel are both larger. The transport refuses a
// longer message from what the bus library read of it, before unflattening it, as it does one
// of more fields than a request has (7 for 'less', 4 for 'thin'; some room for fields a client
// adds).
inline constexpr size_t kMaxRequestBytes = (size_t(32) << 20) - (size_t(64) << 10);
inline constexpr uint32_t kMaxRequestFields = 16;

// The sender check asks the bus daemon who owns a signature. Each question waits at most
// kSenderCheckWait microseconds for its answer; one that the bus refuses or does not answer is
// asked again, kSenderCheckAttempts times in all, after which the job's sender (the bus
// connection that sent the request) gets protocol::ERR_BUS_REFUSED.
inline constexpr int kSenderCheckAttempts = 5;
inline constexpr int64_t kSenderCheckWait = 1'000'000;

// Their 'boko' texts: protocol::ERR_SERVER_BUSY and protocol::ERR_ANSWER_TOO_BIG.

}  // namespace server

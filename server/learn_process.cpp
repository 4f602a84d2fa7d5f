#include "server/learn_process.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/training.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/diagnostic_output.h"
#include "server/job.h"
#include "server/job_bounds.h"
#include "server/learning_request.h"
#include "server/requester_notice.h"

namespace server {
namespace {

constexpr int32_t kFailed = -1;
constexpr int32_t kCompleted = 0;

// Tells the owner that its network is stored; when the owner no longer runs, tells the user.
void ReportLearned(const std::optional<platform::Messenger>& owner, const std::string& signature) {
  if (owner && SendAnswer(*owner, protocol::EncodeLearned()) == platform::B_OK) return;
  ShowLearningFinished(signature);
}

}  // namespace

int64_t LinkCount(const std::vector<int32_t>& layers) {
  int64_t links = 0;
  for (size_t i = 0; i + 1 < layers.size(); ++i) links += int64_t(layers[i]) * layers[i + 1];
  return links;
}

long PassesWithinBound(const std::vector<int32_t>& layers, int32_t patterns) {
  const int64_t per_pass = LinkCount(layers) * std::max<int64_t>(1, patterns);
  if (per_pass <= 0) return long(kMaxTrainingPasses);
  return long(std::min<int64_t>(kMaxTrainingPasses, kMaxLinkUpdates / per_pass));
}

platform::Status StoreLearnedNetwork(store::NetworkStore& store, int64_t second,
                                     const store::NetworkWriter& writer, const std::string& owner) {
  const platform::Result<std::string> path = store.WriteNetworkFile(second, writer);
  if (!path.ok()) {
    WriteWithoutWaiting(STDERR_FILENO, "cogitron: " + path.status().message() + "\n");
    return platform::Status(path.status().code(), protocol::ERR_NETWORK_NOT_WRITTEN);
  }
  // A failed entry has removed the new file: nothing is left untagged.
  const platform::Status entered = store.EnterNetwork(*path, owner);
  if (entered.ok()) return entered;
  return platform::Status(entered.code(), entered.code() == platform::B_NOT_ALLOWED
                                              ? protocol::ERR_SET_VOLUME
                                              : protocol::ERR_NETWORK_NOT_STORED);
}

int32_t LearnProcess(Job job) {
  // The network's place is fixed by the second the job starts, however long it trains.
  const int64_t started = int64_t(std::time(nullptr));
  std::srand(unsigned(started));
  WriteDiagnostic("\n");

  // Only the owner itself may have a network learned for it; a request without one is
  // answered by nobody.
  const std::optional<platform::Messenger> reply = ReplyTargetOf(job);
  if (!reply) return kFailed;
  platform::Result<protocol::LearnRequest> decoded =
      protocol::DecodeLearnRequest(job.request, &CheckLearnable);
  // From here the job works on the decoded request alone.
  job.request = platform::Message();
  if (!decoded.ok()) {
    ReportError(reply, decoded.status().message());
    return kFailed;
  }
  protocol::LearnRequest& learning = *decoded;
  const std::string owner = learning.owner;
  const int32_t pattern_count = int32_t(learning.inputs.size());

  const std::vector<Configuration> patterns = BuildPatterns(learning);
  // The network's bytes are held in the budget before it is built, for as long as it lives.
  std::optional<HeldBytes> network_hold;
  if (!HoldInBudget(job, NetworkHeldBytes(learning.layers), &network_hold)) {
    ReportError(reply, protocol::ERR_SERVER_BUSY);
    return kFailed;
  }
  Cogitron_Network network(learning.learning_rate, learning.momentum_term,
                           int32_t(learning.layers.size()), learning.layers.data());
  if (!network.Construction_Error().empty()) {
    ReportError(reply, protocol::ERR_NETWORK_TOO_LARGE);
    return kFailed;
  }

  const long passes = PassesWithinBound(learning.layers, pattern_count);
  if (passes < 1) {
    // Not even one pass fits in what a job may cost.
    ReportError(reply, protocol::ERR_NOT_CONVERGED);
    return kFailed;
  }
  const TrainingResult training =
      Train(network, patterns, learning.Outputs(), learning.tolerance, passes);
  if (!training.error.empty()) {
    WriteWithoutWaiting(STDERR_FILENO,
                        "cogitron: training of " + owner + " refused: " + training.error + "\n");
    ReportError(reply, protocol::ERR_TRAINING_REFUSED);
    return kFailed;
  }
  if (!training.converged) {
    ReportError(reply, protocol::ERR_NOT_CONVERGED);
    return kFailed;
  }

  const auto write = [&network](std::ostream& file) {
    network.Enregistrement(file);
    return file.good();
  };
  if (const platform::Status stored = StoreLearnedNetwork(*job.store, started, write, owner);
      !stored.ok()) {
    ReportError(reply, stored.message());
    return kFailed;
  }
  ReportLearned(reply, owner);
  return kCompleted;
}

}  // namespace server

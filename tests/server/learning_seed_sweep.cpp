/*
 * Replays one learning request under a list of rand() seeds, training a fresh network for each,
 * and returns the seeds whose training fails.
 */
#include "learning_seed_sweep.h"

#include <cstdlib>

#include "engine/cogitron_network.h"
#include "engine/training.h"
#include "protocol/codec.h"
#include "server/learn_process.h"
#include "server/learning_request.h"

namespace server_test {

std::vector<unsigned> SweepSeeds(int count) {
  constexpr unsigned kFirst = 1798761600;  // 2027-01-01 00:00 UTC
  std::vector<unsigned> seeds;
  // Consecutive seeds: a count of 3 gives 1798761600, 1798761601 and 1798761602; zero or less
  // gives none.
  for (int k = 0; k < count; ++k) seeds.push_back(kFirst + unsigned(k));
  return seeds;
}

std::vector<unsigned> SeedsThatDoNotConverge(const platform::Message& request,
                                             const std::vector<unsigned>& seeds) {
  std::vector<unsigned> failed;
  for (const unsigned seed : seeds) {
    platform::Result<protocol::LearnRequest> decoded =
        protocol::DecodeLearnRequest(request, &server::CheckLearnable);
    // A request that does not decode counts as failing for every seed.
    if (!decoded.ok()) return seeds;
    protocol::LearnRequest& learning = *decoded;
    const int32_t pattern_count = int32_t(learning.inputs.size());
    const std::vector<Configuration> patterns = server::BuildPatterns(learning);
    // srand() sets process-wide state, so it must come before the network is built for rand()
    // draws from there on to follow from this seed.
    std::srand(seed);
    Cogitron_Network network(learning.learning_rate, learning.momentum_term,
                             int32_t(learning.layers.size()), learning.layers.data());
    const TrainingResult trained =
        Train(network, patterns, learning.Outputs(), learning.tolerance,
              server::PassesWithinBound(learning.layers, pattern_count));
    // A training error counts the same as running out of passes unconverged.
    if (!trained.error.empty() || !trained.converged) failed.push_back(seed);
  }
  return failed;
}

}  // namespace server_test

#pragma once
// Learning and thinking as the server does them, without the server: the network of the
// requested layers, the trainer's learning rate, momentum and tolerance, the server's pass
// bound, patterns numbered from 1 in request order, and the first output of one forward run.
// The only difference is the seed of the initial weights: the server seeds with the second
// its learning job starts (which also names the stored file); here the caller chooses it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "protocol/learning_parameters.h"
#include "typing/recognition/typing_row.h"

namespace recognition_eval {

// The trainer's parameters: the measurement learns as the trainer does.
inline constexpr double kLearningRate = protocol::kTrainerLearningRate;
inline constexpr double kMomentum = protocol::kTrainerMomentumTerm;
inline constexpr double kTolerance = protocol::kTrainerTolerance;

struct TrainedNetwork {
  std::unique_ptr<Cogitron_Network> network;
  bool converged = false;
  long passes = 0;
  std::string error;  // training refused (then converged is false)
};

// Builds the network from the seed and trains it on the patterns. Safe to call from several
// threads: the weights are drawn under one lock, so each network gets its seed's weights.
TrainedNetwork TrainAsServer(const recognition::LearningInputs& learning,
                             const std::vector<int32_t>& layers, unsigned seed);

// The network's first output for one input vector, as the thinking job computes it.
double Think(Cogitron_Network& network, const std::vector<double>& inputs);

}  // namespace recognition_eval

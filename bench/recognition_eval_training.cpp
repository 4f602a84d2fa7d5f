/*
 * Trains a network on checked patterns and runs single input vectors through it, sharing no state
 * between calls but the C library's generator. Input that does not fit is refused before a network
 * exists, so the caller gets a null network and a filled error. Otherwise the network is built
 * from the seed, trained, and handed to the caller, who can pass it on for forward runs.
 */
#include "bench/recognition_eval_training.h"

#include <cstdlib>
#include <mutex>

#include "engine/training.h"
#include "server/learn_process.h"

namespace recognition_eval {
namespace {

// The engine draws initial weights from the C library's one generator.
std::mutex& WeightDrawLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TrainedNetwork TrainAsServer(const recognition::LearningInputs& learning,
                             const std::vector<int32_t>& layers, unsigned seed) {
  TrainedNetwork trained;
  // The layer list must hold at least one entry: both sizes are read before anything is checked.
  const int32_t inputs = layers.front();
  const int32_t outputs = layers.back();
  if (learning.inputs.size() != learning.targets.size()) {
    trained.error = "every pattern needs one target";
    return trained;
  }
  for (const std::vector<double>& vector : learning.inputs)
    if (vector.size() != std::size_t(inputs)) {
      trained.error = "an input vector does not match the input layer";
      return trained;
    }
  std::vector<Configuration> patterns;
  patterns.reserve(learning.inputs.size());
  for (std::size_t k = 0; k < learning.inputs.size(); ++k) {
    const double target[] = {learning.targets[k]};
    patterns.emplace_back(inputs, outputs, int(k + 1), learning.inputs[k].data(), target);
  }
  {
    // Seeding and construction share one lock, since another thread's draw between them would
    // change the weights. Training stays outside it, so several networks can train at once.
    std::lock_guard<std::mutex> hold(WeightDrawLock());
    std::srand(seed);
    trained.network = std::make_unique<Cogitron_Network>(kLearningRate, kMomentum,
                                                         int32_t(layers.size()), layers.data());
  }
  const TrainingResult result =
      Train(*trained.network, patterns, outputs, kTolerance, server::kMaxTrainingPasses);
  trained.converged = result.error.empty() && result.converged;
  trained.passes = result.passes;
  trained.error = result.error;
  return trained;
}

double Think(Cogitron_Network& network, const std::vector<double>& inputs) {
  // Layers count from 0: with three layers the last has index 2, and its size becomes the
  // pattern's output count. No targets are given, as nothing is learned here.
  const Configuration pattern(int(inputs.size()), network.Recup_NombreNeur_Dans_Couche(
                                                      network.Recup_Nombre_Couche() - 1),
                              1, inputs.data());
  network.MAJ_Valeur(&pattern);
  network.Run(0);
  return network.Recup_Valeur(0);
}

}  // namespace recognition_eval

/*
 * Trains a network by online backpropagation, once the network, the patterns and the limits are
 * known to fit together. The check runs before any weight changes, so the pass loop can index
 * outputs without testing bounds again. The loop works on the caller's network in place, and each
 * pattern meets the weights left by the one before it.
 */
#include "engine/training.h"

#include <cmath>

namespace {

// Why training cannot start, or empty when it can.
std::string Refusal(const Reseau_Backpropagation& network, std::span<const Configuration> patterns,
                    int outputs, long max_passes) {
  if (!network.Construction_Error().empty())
    return "The network could not be built: " + network.Construction_Error();
  const int layers = network.Recup_Nombre_Couche();
  if (layers < 2) return "The network has no layers to train.";
  const int inputs = network.Recup_NombreNeur_Dans_Couche(0);
  const int output_layer = network.Recup_NombreNeur_Dans_Couche(layers - 1);
  // Together with the Out_Size check below this gives outputs <= output_layer <= Out_Size(), so
  // index a in Train stays in range on both sides.
  if (outputs < 0 || outputs > output_layer)
    return "Training checks " + std::to_string(outputs) + " outputs; the network has " +
           std::to_string(output_layer) + ".";
  if (max_passes < 1) return "Training needs a bound of at least one pass.";
  for (const Configuration& p : patterns) {
    if (p.In_Size() > inputs)
      return "Pattern " + std::to_string(p.Recup_Identifiant()) + " has " +
             std::to_string(p.In_Size()) + " inputs; the network has " + std::to_string(inputs) +
             ".";
    if (p.Out_Size() < output_layer)
      return "Pattern " + std::to_string(p.Recup_Identifiant()) + " has " +
             std::to_string(p.Out_Size()) + " outputs; the network has " +
             std::to_string(output_layer) + ".";
  }
  return {};
}

}  // namespace

TrainingResult Train(Reseau_Backpropagation& network, std::span<const Configuration> patterns,
                     int outputs, double tolerance, long max_passes) {
  TrainingResult result;
  result.error = Refusal(network, patterns, outputs, max_passes);
  if (!result.error.empty()) return result;
  // Without this return an empty set would match 0 of 0 patterns in the loop and report one pass
  // instead of none.
  if (patterns.empty()) {
    result.converged = true;
    return result;
  }
  const std::size_t pattern_count = patterns.size();
  while (result.passes < max_passes) {
    ++result.passes;
    std::size_t count_ok = 0;
    for (const Configuration& p : patterns) {
      network.MAJ_Valeur(&p);
      network.Run(0);
      network.MAJ_Valeur_Sortie(&p);
      network.Learn(0);
      // Learn leaves every output value as the run computed it.
      int hits = 0;
      // The comparison is strict: with tolerance 0.5 and desired 1.0, an output of 0.5 is a miss.
      // With outputs 0 every pattern counts, so training ends after one pass.
      for (int a = 0; a < outputs; ++a)
        if (std::fabs(network.Recup_Valeur(a) - p.Out(a)) < tolerance) ++hits;
      if (hits == outputs) ++count_ok;
    }
    if (count_ok == pattern_count) {
      result.converged = true;
      break;
    }
  }
  return result;
}

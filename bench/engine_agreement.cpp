/*
 * Runs the benchmark's networks on the same patterns and compares the numbers they produce.
 * Check_Steps follows the engine and the flat reference step by step, Check_Training lets both
 * train until they stop, and Check_Fann_Forward compares forward outputs only. Each check seeds
 * rand(), builds its own engine network and copies that network's weights into the other one, so
 * no check depends on what an earlier one trained.
 */
#include "bench/engine_agreement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "bench/engine_fann.h"
#include "bench/flat_reference.h"
#include "engine/cogitron_network.h"
#include "engine/training.h"

namespace {

constexpr int32_t kSizes[] = {17, 8, 1};
// Three passes, 300 steps, so that the comparison also covers steps whose momentum term is no
// longer zero.
constexpr int kCheckedSteps = 3 * kPatternCount;

// The weights in link-table order, the order that both FlatNetwork and
// Set_Fann_Weights_From_Engine index by. The weight is the first entry of a link's value set.
std::vector<double> Engine_Weights(const Cogitron_Network& network) {
  std::vector<double> weights;
  for (int k = 0; k < network.Link_Count(); ++k) weights.push_back(network.Link_At(k)->Value_Set()[0]);
  return weights;
}

// The copy does no bounds check: the network must have the 17·8 + 8·1 = 144 links that kSizes
// gives the flat one. Only weights are copied, so the source must be freshly built; the flat
// network starts with zero previous steps.
FlatNetwork Flat_Copy_Of(const Cogitron_Network& network) {
  FlatNetwork flat(kSizes, 0.45, 0.9);
  const std::vector<double> weights = Engine_Weights(network);
  std::copy(weights.begin(), weights.end(), flat.Weights().begin());
  return flat;
}

// Pattern steps on both networks; the first difference is reported.
bool Check_Steps(const TypingPatterns& patterns, std::ostream& out) {
  // Must come directly before the construction, because another rand() call in between would shift
  // the weights drawn.
  srand(kWeightSeed);
  Cogitron_Network engine(0.45, 0.9, 3, kSizes);
  if (!engine.Construction_Error().empty()) {
    out << "WARNING: the engine's network could not be built: " << engine.Construction_Error()
        << '\n';
    return false;
  }
  FlatNetwork flat = Flat_Copy_Of(engine);
  const std::vector<Configuration> configurations = As_Configurations(patterns);
  for (int step = 0; step < kCheckedSteps; ++step) {
    // Wraps round the set: steps 0, 100 and 200 all use pattern 0.
    const int p = step % kPatternCount;
    engine.MAJ_Valeur(&configurations[p]);
    engine.Run(0);
    flat.Set_Inputs(patterns.Row(p));
    flat.Run();
    const double engine_output = engine.Recup_Valeur(0);
    // Exact comparison: both sides must do the same floating-point operations in the same order,
    // so even reordering a sum in either network can trip it.
    if (engine_output != flat.Output(0)) {
      // 17 significant digits tell any two different doubles apart; with fewer, the two printed
      // values could look equal.
      out.precision(17);
      out << "WARNING: engine and flat reference differ at step " << step << ": output "
          << engine_output << " vs " << flat.Output(0) << '\n';
      return false;
    }
    engine.MAJ_Valeur_Sortie(&configurations[p]);
    engine.Learn(0);
    flat.Set_Targets(&patterns.targets[p]);
    flat.Learn();
    // Read after Learn, which is what computes the error terms. Only the output's term is compared
    // here; a wrong hidden term shows up in the weights compared after the loop.
    if (engine.Get_Error(0) != flat.Output_Delta(0)) {
      out.precision(17);
      out << "WARNING: engine and flat reference differ at step " << step << ": output delta "
          << engine.Get_Error(0) << " vs " << flat.Output_Delta(0) << '\n';
      return false;
    }
  }
  const std::vector<double> weights = Engine_Weights(engine);
  for (std::size_t k = 0; k < weights.size(); ++k) {
    if (weights[k] != flat.Weights()[k]) {
      out.precision(17);
      out << "WARNING: engine and flat reference differ after " << kCheckedSteps
          << " steps: weight " << k << ' ' << weights[k] << " vs " << flat.Weights()[k] << '\n';
      return false;
    }
  }
  out << "agreement: engine and flat reference give the same outputs, error terms and weights "
         "after "
      << kCheckedSteps << " pattern steps\n";
  return true;
}

// Training to convergence on both networks from the same weights.
bool Check_Training(const TypingPatterns& patterns, std::ostream& out) {
  srand(kWeightSeed);
  Cogitron_Network engine(0.45, 0.9, 3, kSizes);
  // Copied before Train changes the engine, so both trainings start from the same weights.
  FlatNetwork flat = Flat_Copy_Of(engine);
  const std::vector<Configuration> configurations = As_Configurations(patterns);
  const TrainingResult trained = Train(engine, configurations, 1, 0.01, kMaxTrainingPasses);
  const FlatTrainingResult reference =
      Train_Flat(flat, patterns.inputs.data(), patterns.targets.data(), kPatternCount, 0.01,
                 kMaxTrainingPasses);
  if (!trained.error.empty()) {
    out << "WARNING: the engine refused to train: " << trained.error << '\n';
    return false;
  }
  // Equal pass counts alone could hide small drift, so the final weights must match exactly too.
  if (trained.converged != reference.converged || trained.passes != reference.passes ||
      Engine_Weights(engine) != std::vector<double>(flat.Weights().begin(), flat.Weights().end())) {
    out << "WARNING: engine and flat reference train differently: engine "
        << (trained.converged ? "converged" : "stopped") << " after " << trained.passes
        << " passes, reference " << (reference.converged ? "converged" : "stopped") << " after "
        << reference.passes << " passes\n";
    return false;
  }
  out << "agreement: engine and flat reference both "
      << (trained.converged ? "converge" : "stop unconverged") << " after " << trained.passes
      << " passes with the same weights\n";
  return true;
}

// FANN's forward run with the engine's weights and zero bias weights.
bool Check_Fann_Forward(const TypingPatterns& patterns, std::ostream& out) {
  srand(kWeightSeed);
  Cogitron_Network engine(0.45, 0.9, 3, kSizes);
  // Built after the engine's network: FANN draws its own weights from rand(), and drawing them
  // first would change the engine's.
  FannNetwork ann = Make_Fann_17_8_1();
  if (!ann) {
    out << "WARNING: FANN could not create its 17-8-1 network\n";
    return false;
  }
  Set_Fann_Weights_From_Engine(ann.get(), Engine_Weights(engine));
  const std::vector<Configuration> configurations = As_Configurations(patterns);
  double worst = 0.0;
  for (int p = 0; p < kPatternCount; ++p) {
    // fann_run takes a non-const array, so the constant row is copied first.
    std::array<fann_type, kPatternInputs> input{};
    std::copy_n(patterns.Row(p), kPatternInputs, input.begin());
    const double fann_output = fann_run(ann.get(), input.data())[0];
    engine.MAJ_Valeur(&configurations[p]);
    engine.Run(0);
    worst = std::max(worst, std::fabs(fann_output - engine.Recup_Valeur(0)));
  }
  // A tolerance instead of equality, since FANN's own summation may round differently in the last
  // digits.
  if (worst > 1e-12) {
    out << "WARNING: FANN with the engine's weights gives other forward outputs (largest "
           "difference "
        << worst << ")\n";
    return false;
  }
  out << "agreement: FANN with the engine's weights gives the same forward outputs (largest "
         "difference "
      << worst << ")\n";
  return true;
}

}  // namespace

bool Check_Agreement(const TypingPatterns& patterns, std::ostream& out) {
  // Each result is stored before they are combined; chaining the calls with && would skip the
  // later checks, and their report lines, after a first failure.
  const bool steps = Check_Steps(patterns, out);
  const bool training = Check_Training(patterns, out);
  const bool fann = Check_Fann_Forward(patterns, out);
  return steps && training && fann;
}

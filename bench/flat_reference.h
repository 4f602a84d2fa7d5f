#pragma once
// FlatNetwork: the engine's backpropagation network written as plain arrays, the yardstick the
// engine benchmark measures the object graph against.
// Contract: the same network and the same arithmetic as the engine's layered network, to the
// last bit: L fully connected layers, no bias, logistic units 1 / (1 + e^(−x)) in the hidden and
// output layers; weights in the engine's link-table order (for each pair of consecutive layers,
// for each destination in order, its sources in order). Learn: output nodes last to first, then
// the hidden layers last to first; δ = v(1 − v)(t − v) for an output, v(1 − v)·Σ δ_next·w for a
// hidden node over the weights already updated in this step; each weight w = w + (d + α·p),
// p = d with d = x·(η·δ). No allocation after construction.
#include <cstdint>
#include <span>
#include <vector>

class FlatNetwork {
 public:
  // Layers of the given sizes (at least 2, each at least 1), all weights and steps 0.0.
  FlatNetwork(std::span<const int32_t> sizes, double learning_rate, double momentum);

  // Weights in link-table order (the caller fills them, e.g. from the engine's links).
  std::span<double> Weights() { return weights_; }
  std::span<const double> Weights() const { return weights_; }
  // Input i = in[i] for every input.
  void Set_Inputs(const double* in);
  // Forward run: every hidden and output value from the inputs, layer by layer.
  void Run();
  // Desired output i = t[i] for every output.
  void Set_Targets(const double* t);
  // One learning step (see the contract above).
  void Learn();
  int32_t Output_Count() const { return sizes_.back(); }
  int32_t Input_Count() const { return sizes_.front(); }
  double Output(int32_t i) const { return values_[first_node_.back() + i]; }
  // δ of output i after Learn.
  double Output_Delta(int32_t i) const { return deltas_[first_node_.back() + i]; }

 private:
  std::vector<int32_t> sizes_;
  std::vector<int32_t> first_node_;  // per layer: index of its first node
  std::vector<int32_t> first_link_;  // per layer: index of the first weight arriving at it
  std::vector<double> values_;       // one per node, node-table order
  std::vector<double> deltas_;       // one per node (inputs unused)
  std::vector<double> targets_;      // one per output
  std::vector<double> weights_;
  std::vector<double> steps_;        // previous raw step per weight
  double learning_rate_;
  double momentum_;
};

struct FlatTrainingResult {
  bool converged = false;
  long passes = 0;
};

// The engine's training procedure on the flat network: passes over the patterns (inputs row by
// row, `count` rows of Input_Count() values; targets `count` rows of Output_Count() values)
// until one pass has every output of every pattern, as run before its own update, strictly
// within `tolerance`; at most max_passes passes.
FlatTrainingResult Train_Flat(FlatNetwork& network, const double* inputs, const double* targets,
                              int count, double tolerance, long max_passes);

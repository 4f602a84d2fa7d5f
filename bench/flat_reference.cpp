/*
 * A layered sigmoid network without bias, held in flat arrays, and its training loop. Values and
 * error terms are indexed by node, weights and previous steps by link, with two offset tables
 * marking where each layer starts. A pattern goes through Set_Inputs, Run, Set_Targets and Learn
 * in that order, since Learn works on the values Run left behind.
 */
#include "bench/flat_reference.h"

#include <cmath>
#include <cstdlib>

FlatNetwork::FlatNetwork(std::span<const int32_t> sizes, double learning_rate, double momentum)
    : sizes_(sizes.begin(), sizes.end()), learning_rate_(learning_rate), momentum_(momentum) {
  int32_t nodes = 0;
  int32_t links = 0;
  // For 17-8-1 the node offsets become 0, 17, 25 and the link offsets 0, 0, 136, with 26 nodes and
  // 144 links in total. The links of layer l are those leading into it, so layer 0 has none.
  for (std::size_t l = 0; l < sizes_.size(); ++l) {
    first_node_.push_back(nodes);
    first_link_.push_back(links);
    nodes += sizes_[l];
    if (l >= 1) links += sizes_[l - 1] * sizes_[l];
  }
  values_.assign(static_cast<std::size_t>(nodes), 0.0);
  deltas_.assign(static_cast<std::size_t>(nodes), 0.0);
  targets_.assign(static_cast<std::size_t>(sizes_.back()), 0.0);
  weights_.assign(static_cast<std::size_t>(links), 0.0);
  // Zero previous steps mean the first Learn has no momentum part.
  steps_.assign(static_cast<std::size_t>(links), 0.0);
}

void FlatNetwork::Set_Inputs(const double* in) {
  for (int32_t i = 0; i < sizes_.front(); ++i) values_[i] = in[i];
}

void FlatNetwork::Set_Targets(const double* t) {
  for (int32_t i = 0; i < sizes_.back(); ++i) targets_[i] = t[i];
}

void FlatNetwork::Run() {
  double* values = values_.data();
  const double* weights = weights_.data();
  const int32_t layers = static_cast<int32_t>(sizes_.size());
  for (int32_t l = 1; l < layers; ++l) {
    const int32_t sources = sizes_[l - 1];
    const double* source = values + first_node_[l - 1];
    const double* w = weights + first_link_[l];
    double* out = values + first_node_[l];
    // The weights into one destination lie side by side, so w moves on by a whole source layer per
    // destination.
    for (int32_t d = 0; d < sizes_[l]; ++d, w += sources) {
      double sum = 0.0;
      for (int32_t s = 0; s < sources; ++s) sum += source[s] * w[s];
      const double e = std::exp(-sum);
      out[d] = 1.0 / (1.0 + e);
    }
  }
}

void FlatNetwork::Learn() {
  const double* values = values_.data();
  double* deltas = deltas_.data();
  double* weights = weights_.data();
  double* steps = steps_.data();
  const int32_t layers = static_cast<int32_t>(sizes_.size());
  // Backwards, because a hidden node's error term needs the terms of the layer after it. That
  // layer's weights have already been updated in this call, and the sum below uses the updated
  // values.
  for (int32_t l = layers - 1; l >= 1; --l) {
    const int32_t size = sizes_[l];
    const int32_t sources = sizes_[l - 1];
    const double* source = values + first_node_[l - 1];
    for (int32_t j = size - 1; j >= 0; --j) {
      const int32_t n = first_node_[l] + j;
      const double v = values[n];
      double delta;
      if (l == layers - 1) {
        // Sigmoid slope times error: output 0.5 with target 1 gives 0.5 · 0.5 · 0.5 = 0.125.
        delta = v * (1.0 - v) * (targets_[j] - v);
      } else {
        // Weights from this node into the next layer: one per destination, `size` apart.
        const double* next_delta = deltas + first_node_[l + 1];
        // In 17-8-1, hidden node 2 starts at weight 136 + 2 = 138.
        const double* w = weights + first_link_[l + 1] + j;
        double sum = 0.0;
        for (int32_t d = 0; d < sizes_[l + 1]; ++d, w += size) sum += next_delta[d] * *w;
        delta = v * (1.0 - v) * sum;
      }
      deltas[n] = delta;
      const double eta_delta = learning_rate_ * delta;
      double* w = weights + first_link_[l] + j * sources;
      double* p = steps + first_link_[l] + j * sources;
      for (int32_t s = 0; s < sources; ++s) {
        const double step = source[s] * eta_delta;
        // Only the plain step is remembered, without its momentum part. With momentum 0.9, a step
        // of 0.1 after one of 0.2 adds 0.28 to the weight, but 0.1 is stored.
        w[s] = w[s] + (step + momentum_ * p[s]);
        p[s] = step;
      }
    }
  }
}

FlatTrainingResult Train_Flat(FlatNetwork& network, const double* inputs, const double* targets,
                              int count, double tolerance, long max_passes) {
  FlatTrainingResult result;
  // An empty set counts as converged without a pass.
  if (count <= 0) {
    result.converged = true;
    return result;
  }
  const int32_t n_in = network.Input_Count();
  const int32_t n_out = network.Output_Count();
  while (result.passes < max_passes) {
    ++result.passes;
    int ok = 0;
    for (int p = 0; p < count; ++p) {
      const double* t = targets + static_cast<std::ptrdiff_t>(p) * n_out;
      network.Set_Inputs(inputs + static_cast<std::ptrdiff_t>(p) * n_in);
      network.Run();
      int hits = 0;
      // Judged on the output from before this pattern's Learn. Learning follows even on a hit, so
      // a converged pass means each pattern was within tolerance at its own turn, not necessarily
      // under the final weights.
      for (int32_t a = 0; a < n_out; ++a)
        if (std::fabs(network.Output(a) - t[a]) < tolerance) ++hits;
      network.Set_Targets(t);
      network.Learn();
      if (hits == n_out) ++ok;
    }
    if (ok == count) {
      result.converged = true;
      break;
    }
  }
  return result;
}

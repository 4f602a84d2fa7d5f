#pragma once
// The FANN network the engine benchmark compares against: FANN's double-precision build,
// 17-8-1 fully connected (FANN adds its own bias neurons), incremental training, learning rate
// 0.45, momentum 0.9, sigmoid with steepness 0.5 in hidden and output layers (so the unit is
// 1 / (1 + e^(−x)), the engine's), linear error function.
#include <doublefann.h>

#include <memory>
#include <span>

struct FannDeleter {
  void operator()(struct fann* ann) const { fann_destroy(ann); }
};
using FannNetwork = std::unique_ptr<struct fann, FannDeleter>;

// The configured 17-8-1 network with FANN's own random weights (drawn from rand()); null when
// FANN cannot create it.
FannNetwork Make_Fann_17_8_1();

// Sets the weights to the engine's (link-table order, 17·8 + 8·1 values) and every bias
// weight to 0.0, so that FANN's forward run computes the engine's function.
void Set_Fann_Weights_From_Engine(struct fann* ann, std::span<const double> weights);

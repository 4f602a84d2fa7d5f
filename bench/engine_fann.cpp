/*
 * Builds a FANN network set up to compute the same function as the engine's 17-8-1 network and
 * loads the engine's weights into it. The weight copy relies on FANN's neuron numbering and on the
 * layer sizes used at creation, so the two functions must change together.
 */
#include "bench/engine_fann.h"

namespace {
constexpr unsigned kInputs = 17;
constexpr unsigned kHidden = 8;
constexpr unsigned kOutputs = 1;
}  // namespace

FannNetwork Make_Fann_17_8_1() {
  FannNetwork ann(fann_create_standard(3, kInputs, kHidden, kOutputs));
  if (!ann) return ann;
  fann_set_training_algorithm(ann.get(), FANN_TRAIN_INCREMENTAL);
  fann_set_learning_rate(ann.get(), 0.45f);
  fann_set_learning_momentum(ann.get(), 0.9f);
  fann_set_activation_function_hidden(ann.get(), FANN_SIGMOID);
  fann_set_activation_function_output(ann.get(), FANN_SIGMOID);
  // FANN's sigmoid is 1 / (1 + e^(-2·steepness·x)), so 0.5 cancels the factor 2.
  fann_set_activation_steepness_hidden(ann.get(), 0.5);
  fann_set_activation_steepness_output(ann.get(), 0.5);
  fann_set_train_error_function(ann.get(), FANN_ERRORFUNC_LINEAR);
  return ann;
}

void Set_Fann_Weights_From_Engine(struct fann* ann, std::span<const double> weights) {
  // FANN numbers its neurons layer by layer, each layer followed by its bias neuron:
  // inputs 0..16, bias 17, hidden 18..25, bias 26, output 27.
  constexpr unsigned input_bias = kInputs;
  constexpr unsigned first_hidden = kInputs + 1;
  constexpr unsigned hidden_bias = first_hidden + kHidden;
  constexpr unsigned first_output = hidden_bias + 1;
  // Runs through the link table destination by destination: 0 to 16 lead to hidden neuron 18, 17
  // to 33 to neuron 19, and 136 to 143 to the output. Bias weights take no entry from it.
  std::size_t k = 0;
  for (unsigned d = 0; d < kHidden; ++d) {
    for (unsigned s = 0; s < kInputs; ++s) fann_set_weight(ann, s, first_hidden + d, weights[k++]);
    fann_set_weight(ann, input_bias, first_hidden + d, 0.0);
  }
  for (unsigned d = 0; d < kOutputs; ++d) {
    for (unsigned s = 0; s < kHidden; ++s)
      fann_set_weight(ann, first_hidden + s, first_output + d, weights[k++]);
    fann_set_weight(ann, hidden_bias, first_output + d, 0.0);
  }
}

#pragma once
// The benchmark's fixed training set: 100 typing-rhythm patterns of 17 inputs, the trainer's
// shape. Rows alternate between the user (target 1) and impostors (target 0), 50 each.
// Contract: the same values in every run and on every machine (own generator, not rand()).
// Inputs resemble the trainer's timing features: key hold times and release-to-press gaps,
// scaled into [0, 1]; the user types with a steady personal rhythm, each impostor with another.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/configuration.h"

inline constexpr int kPatternCount = 100;
inline constexpr int kPatternInputs = 17;

struct TypingPatterns {
  // Pattern p's input row starts at inputs[p · kPatternInputs]; targets[p] is its desired
  // output (1.0 user, 0.0 impostor).
  std::array<double, kPatternCount * kPatternInputs> inputs{};
  std::array<double, kPatternCount> targets{};

  double* Row(int p) { return inputs.data() + p * kPatternInputs; }
  const double* Row(int p) const { return inputs.data() + p * kPatternInputs; }
};

// Builds the fixed set.
TypingPatterns Make_Typing_Patterns();

// The same set as engine patterns, identifiers 1 to 100 in order.
std::vector<Configuration> As_Configurations(const TypingPatterns& patterns);

#pragma once
// The trainer's learning parameters, which its learning requests carry and which cogitron-cli
// and the recognition measurement take as their defaults: one place for the three numbers.
namespace protocol {

inline constexpr double kTrainerLearningRate = 0.45;
inline constexpr double kTrainerMomentumTerm = 0.9;
inline constexpr double kTrainerTolerance = 0.01;

}  // namespace protocol

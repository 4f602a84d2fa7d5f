#pragma once
// The specified recogniser: a 17-8-1 network on the timing values divided by 100000.0 (1.0
// stands for 100 ms), which accepts a typing when its output is strictly greater than 0.9.
#include <vector>

#include "typing/recognition/typing_row.h"

namespace recognition {

inline constexpr double kSpecifiedInputScale = 100000.0;
inline constexpr double kSpecifiedAcceptAbove = 0.9;

// The network's inputs for one typing.
std::vector<double> SpecifiedInputs(const TypingRow& row);

// The learning patterns of a book: user rows with target 1.0, then impostor rows with 0.0.
LearningInputs SpecifiedLearningInputs(const EnrolmentBook& book);

// Whether the network's output lets the typist in.
inline bool SpecifiedAccepts(double network_output) {
  return network_output > kSpecifiedAcceptAbove;
}

}  // namespace recognition

#pragma once
// The plain recogniser, the programs' default: a 17-8-1 network on the timing values divided
// by 100000.0 (1.0 stands for 100 ms), which accepts a typing when its output is strictly
// greater than 0.9.
#include <vector>

#include <cstdint>
#include <span>
#include "typing/recognition/typing_row.h"

namespace recognition {

inline constexpr double kPlainAcceptAbove = 0.9;

// 1.0 in the network's input form stands for 100 ms.
inline constexpr double kInputScale = 100000.0;

// The network's input form of stored microsecond values: each divided by kInputScale.
std::vector<double> ToNetworkInput(std::span<const int32_t> microseconds);

// The network's inputs for one typing.
std::vector<double> PlainInputs(const TypingRow& row);

// The learning patterns of a book: user rows with target 1.0, then impostor rows with 0.0.
LearningInputs PlainLearningInputs(const EnrolmentBook& book);

// Whether the network's output lets the typist in (a NaN never does).
inline bool PlainAccepts(double network_output) { return network_output > kPlainAcceptAbove; }

}  // namespace recognition

#pragma once
// The trainer's requests to the server, built from the pattern book with the protocol codec:
// the learning request of the whole book and the thinking request of the test slot. Values
// are sent in the network's input form (microseconds / 100000.0).
#include <cstdint>

#include "platform/core/message.h"
#include "platform/core/result.h"
#include "protocol/learning_parameters.h"
#include "typing/pattern_book.h"

namespace trainer {

inline constexpr double kLearningRate = protocol::kTrainerLearningRate;
inline constexpr double kMomentumTerm = protocol::kTrainerMomentumTerm;
inline constexpr double kTolerance = protocol::kTrainerTolerance;

// 'less': layers n, n / 2, 1; rows 0 .. Scheme() - 1, each its first n values and its flag.
// Fails as protocol::EncodeTrainerLearning does (an empty book: B_BAD_VALUE).
platform::Result<platform::Message> BuildLearnRequest(const typing::PatternBook& book,
                                                      int32_t inputs);
// 'thin': generation 0, one vector: the first n values of the test slot.
platform::Result<platform::Message> BuildTestRequest(const typing::PatternBook& book,
                                                     int32_t inputs);

}  // namespace trainer

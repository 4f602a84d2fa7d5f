/*
 * Converts stored microsecond timings to the network's scale and pairs them with their learning
 * targets. Login inputs and learning inputs both pass through PlainInputs, so the network is asked
 * at the scale it learned.
 */
#include "typing/recognition/plain_recogniser.h"

namespace recognition {

std::vector<double> ToNetworkInput(std::span<const int32_t> microseconds) {
  std::vector<double> input;
  input.reserve(microseconds.size());
  // The conversion to double comes before the division, keeping the fraction: 85000 becomes 0.85.
  for (int32_t value : microseconds) input.push_back(double(value) / kInputScale);
  return input;
}

std::vector<double> PlainInputs(const TypingRow& row) { return ToNetworkInput(row); }

LearningInputs PlainLearningInputs(const EnrolmentBook& book) {
  LearningInputs learning;
  for (const TypingRow& row : book.user_rows) {
    learning.inputs.push_back(PlainInputs(row));
    learning.targets.push_back(1.0);
  }
  for (const TypingRow& row : book.impostor_rows) {
    learning.inputs.push_back(PlainInputs(row));
    learning.targets.push_back(0.0);
  }
  return learning;
}

}  // namespace recognition

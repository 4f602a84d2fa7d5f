/*
 * Scales timing rows for the specified network and labels a book's rows as learning patterns.
 */
#include "typing/recognition/specified_recogniser.h"

namespace recognition {

std::vector<double> SpecifiedInputs(const TypingRow& row) {
  std::vector<double> inputs(row.size());
  // A hold of 150000 becomes 1.5, and a negative gap stays negative.
  for (std::size_t k = 0; k < row.size(); ++k) inputs[k] = double(row[k]) / kSpecifiedInputScale;
  return inputs;
}

LearningInputs SpecifiedLearningInputs(const EnrolmentBook& book) {
  LearningInputs learning;
  // Each input is pushed together with its target, so equal indexes belong together.
  for (const TypingRow& row : book.user_rows) {
    learning.inputs.push_back(SpecifiedInputs(row));
    learning.targets.push_back(1.0);
  }
  for (const TypingRow& row : book.impostor_rows) {
    learning.inputs.push_back(SpecifiedInputs(row));
    learning.targets.push_back(0.0);
  }
  return learning;
}

}  // namespace recognition

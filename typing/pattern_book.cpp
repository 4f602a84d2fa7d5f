/*
 * Keeps labelled learning rows and a single test row in fixed, zero-padded arrays. Storing either
 * kind raises UnPattern to show that a pattern waits, and the two clearing methods work
 * independently of each other.
 */
#include "typing/pattern_book.h"

#include <algorithm>

namespace typing {
namespace {

// Zeroing first keeps values of an earlier, longer vector out of the tail; values past the limit
// are cut off.
void Fill(PatternBook::Row& row, std::span<const int32_t> values, size_t limit) {
  row.fill(0);
  std::copy_n(values.begin(), std::min(values.size(), limit), row.begin());
}

}  // namespace

bool PatternBook::StoreLearning(std::span<const int32_t> features, bool impostor,
                                int32_t limit) {
  // Capping the limit at the array's size keeps y a valid index whatever the caller passes.
  if (Full(std::min(limit, kAdaptiveBookRows))) return false;
  Row& row = learning_diagraph[size_t(y)];
  Fill(row, features, size_t(kOutputFlagIndex));
  row[size_t(kOutputFlagIndex)] = impostor ? 0 : 1;
  if (impostor) ++number_of_impostors;
  ++y;
  ++number_of_scheme;
  z = 0;
  UnPattern = true;
  return true;
}

void PatternBook::StoreTest(std::span<const int32_t> features) {
  Fill(testing_diagraph, features, size_t(kRowSize));
  z = 0;
  UnPattern = true;
}

void PatternBook::ClearLearning() {
  for (Row& row : learning_diagraph) row.fill(0);
  y = 0;
  z = 0;
  number_of_scheme = 0;
  number_of_impostors = 0;
}

void PatternBook::ClearTest() {
  testing_diagraph.fill(0);
  z = 0;
}

}  // namespace typing

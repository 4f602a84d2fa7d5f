#pragma once
// The trainer's pattern book: up to 100 learning rows (feature vector, then the output flag:
// 1 typed by the user, 0 by an impostor) and one test slot, all in microseconds. The adaptive
// recogniser's enrolment over several sittings stores up to kAdaptiveBookRows.
#include <array>
#include <cstdint>
#include <span>

namespace typing {

inline constexpr int32_t kBookRows = 100;
// The adaptive book: up to 150 of the user's rows (recognition::kMostUserRows) and up to
// kBookRows impostors' rows.
inline constexpr int32_t kAdaptiveBookRows = 250;
inline constexpr int32_t kRowSize = 200;
// Element of a learning row that holds its output flag.
inline constexpr int32_t kOutputFlagIndex = 17;

class PatternBook {
 public:
  using Row = std::array<int32_t, kRowSize>;

  // True when no further learning row fits within `limit` rows (at most kAdaptiveBookRows).
  bool Full(int32_t limit = kBookRows) const { return number_of_scheme >= limit; }
  // Stores a learning row: the features (at most kOutputFlagIndex values) and the flag.
  // Refused (false) when the book is Full(limit).
  bool StoreLearning(std::span<const int32_t> features, bool impostor, int32_t limit = kBookRows);
  // Replaces the test vector.
  void StoreTest(std::span<const int32_t> features);
  // Zeroes every learning row and both counts (the "Clear all" answered "Yes").
  void ClearLearning();
  // Zeroes the test slot.
  void ClearTest();

  const Row& LearningRow(int32_t r) const { return learning_diagraph[size_t(r)]; }
  const Row& TestSlot() const { return testing_diagraph; }
  int32_t Scheme() const { return number_of_scheme; }
  int32_t Impostors() const { return number_of_impostors; }
  int32_t Users() const { return number_of_scheme - number_of_impostors; }

  bool UnPattern = false;  // a stored pattern waits to be sent
  int32_t z = 0;           // write index inside the row being filled; 0 between operations

 private:
  std::array<Row, kAdaptiveBookRows> learning_diagraph{};
  Row testing_diagraph{};
  int32_t y = 0;  // next free learning row; always number_of_scheme
  int32_t number_of_scheme = 0;
  int32_t number_of_impostors = 0;
};

}  // namespace typing

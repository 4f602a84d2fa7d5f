/*
 * Stores rows of 17 features in a PatternBook and checks that flags, counts and the row limit
 * agree. The second argument of StoreLearning marks an impostor, while the stored flag is the
 * opposite: 1 for a user row, 0 for an impostor. The test pattern has a slot of its own, which
 * clearing the learning rows leaves untouched.
 */
#include "typing/pattern_book.h"

#include <gtest/gtest.h>

#include <vector>

namespace typing {
namespace {

// Each value is base plus its index, so index 16 shows that the row was copied to its end: base
// 500 gives 516.
std::vector<int32_t> Features(int32_t base) {
  std::vector<int32_t> features(17);
  for (size_t i = 0; i < features.size(); ++i) features[i] = base + int32_t(i);
  return features;
}

TEST(PatternBook, UserAndImpostorRowsCarryTheirFlagsAndCounts) {
  PatternBook book;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(book.StoreLearning(Features(1000 * i), false));
  for (int i = 3; i < 5; ++i) ASSERT_TRUE(book.StoreLearning(Features(1000 * i), true));
  EXPECT_EQ(book.Scheme(), 5);
  EXPECT_EQ(book.Impostors(), 2);
  EXPECT_EQ(book.Users(), 3);
  EXPECT_TRUE(book.UnPattern);
  const std::vector<int32_t> flags = {1, 1, 1, 0, 0};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(book.LearningRow(r)[kOutputFlagIndex], flags[size_t(r)]) << "row " << r;
    EXPECT_EQ(book.LearningRow(r)[16], 1000 * r + 16);
    EXPECT_EQ(book.LearningRow(r)[18], 0);
  }
  // The first unused row can be read and holds zeros.
  EXPECT_EQ(book.LearningRow(5)[0], 0);
}

TEST(PatternBook, TheHundredAndFirstRowIsRefused) {
  PatternBook book;
  for (int i = 0; i < kBookRows; ++i) ASSERT_TRUE(book.StoreLearning(Features(i), false));
  EXPECT_TRUE(book.Full());
  // Offered as an impostor, so that a refused row would show in the impostor count.
  EXPECT_FALSE(book.StoreLearning(Features(7), true));
  EXPECT_EQ(book.Scheme(), kBookRows);
  EXPECT_EQ(book.Impostors(), 0);
}

TEST(PatternBook, ClearingEmptiesRowsAndCountsAndTheTestSlotStaysApart) {
  PatternBook book;
  book.StoreLearning(Features(1), true);
  book.StoreTest(Features(500));
  book.ClearLearning();
  EXPECT_EQ(book.Scheme(), 0);
  EXPECT_EQ(book.Impostors(), 0);
  EXPECT_EQ(book.LearningRow(0)[0], 0);
  EXPECT_EQ(book.LearningRow(0)[kOutputFlagIndex], 0);
  EXPECT_EQ(book.TestSlot()[16], 516);
  book.ClearTest();
  EXPECT_EQ(book.TestSlot()[0], 0);
}

TEST(PatternBook, ATestPatternLeavesTheCountsAlone) {
  PatternBook book;
  book.StoreLearning(Features(1), false);
  // Set to false by hand to prove that StoreTest alone raises it again.
  book.UnPattern = false;
  book.StoreTest(Features(9));
  EXPECT_EQ(book.Scheme(), 1);
  EXPECT_TRUE(book.UnPattern);
  EXPECT_EQ(book.TestSlot()[0], 9);
  EXPECT_EQ(book.TestSlot()[17], 0);
}

}  // namespace
}  // namespace typing

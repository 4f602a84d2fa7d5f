/*
 * Checks how recorded key presses and releases become timing values and then network input, and
 * which words count as practice words. Each timing test fills a KeyCapture with chosen times and
 * compares the result of ComputeFeatures. Element 0 is the first hold; for each later press k,
 * element 2k-1 is its hold and element 2k the gap since release k-1.
 */
#include "typing/features.h"

#include <gtest/gtest.h>

#include "typing/practice_words.h"
#include "typing_keys.h"

namespace typing {
namespace {

using test::kLetter;

TEST(Features, WorkedExampleOfTheFirstElements) {
  KeyCapture capture;
  RecordPress(capture, kLetter, 1'000'000);
  RecordRelease(capture, kLetter, 1'080'000);
  RecordPress(capture, kLetter + 1, 1'150'000);
  RecordPress(capture, kLetter + 2, 1'230'000);
  RecordRelease(capture, kLetter + 1, 1'240'000);
  RecordRelease(capture, kLetter + 2, 1'300'000);
  const std::vector<int32_t> features = ComputeFeatures(capture);
  ASSERT_EQ(features.size(), 5u);
  // Holds are 1'080'000 - 1'000'000, 1'240'000 - 1'150'000 and 1'300'000 - 1'230'000. The last
  // gap, 1'230'000 - 1'240'000, is negative because the third key went down before the second came
  // up.
  EXPECT_EQ(features, (std::vector<int32_t>{80'000, 90'000, 70'000, 70'000, -10'000}));
  const std::vector<double> input = ToNetworkInput(features);
  EXPECT_EQ(input, (std::vector<double>{80'000 / kInputScale, 90'000 / kInputScale,
                                        70'000 / kInputScale, 70'000 / kInputScale,
                                        -10'000 / kInputScale}));
  // The literals pin the scale itself at 100'000; the comparison above would hold with any scale.
  EXPECT_DOUBLE_EQ(input[0], 0.8);
  EXPECT_DOUBLE_EQ(input[4], -0.1);
}

TEST(Features, NinePressesGiveSeventeenValuesInHoldGapOrder) {
  KeyCapture capture;
  // Presses 150'000 apart and held 80'000 leave gaps of 70'000. Nine holds and eight gaps make 17
  // values.
  test::TypeLetters(capture, kWordPresses, 1'000'000, 150'000, 80'000);
  const std::vector<int32_t> features = ComputeFeatures(capture);
  ASSERT_EQ(features.size(), size_t(kFeatureCount));
  EXPECT_EQ(features[0], 80'000);
  for (int k = 1; k < kWordPresses; ++k) {
    EXPECT_EQ(features[size_t(2 * k - 1)], 80'000) << "hold " << k;
    EXPECT_EQ(features[size_t(2 * k)], 70'000) << "gap " << k;
  }
}

TEST(Features, ReleasesArePairedByPositionNotByKey) {
  // The second key comes up before the first: release 0 is the second key's.
  KeyCapture capture;
  RecordPress(capture, kLetter, 1'000'000);
  RecordPress(capture, kLetter + 1, 1'050'000);
  RecordRelease(capture, kLetter + 1, 1'100'000);
  RecordRelease(capture, kLetter, 1'120'000);
  // Hold 0 runs to the first release, 1'100'000 - 1'000'000, and hold 1 to the second, 1'120'000 -
  // 1'050'000. The gap is 1'050'000 - 1'100'000.
  EXPECT_EQ(ComputeFeatures(capture), (std::vector<int32_t>{100'000, 70'000, -50'000}));
}

TEST(Features, AMissingLastReleaseReadsAsZero) {
  KeyCapture capture;
  test::TypeLetters(capture, kWordPresses - 1, 1'000'000);
  RecordPress(capture, kLetter + 8, 2'500'000);
  const std::vector<int32_t> features = ComputeFeatures(capture);
  ASSERT_EQ(features.size(), size_t(kFeatureCount));
  // Element 15 is the ninth key's hold: 0 minus its press time. The gap after it still uses the
  // eighth release, 2'130'000, and comes to 370'000.
  EXPECT_EQ(features[15], -2'500'000);
  EXPECT_EQ(features[16], 2'500'000 - (1'000'000 + 7 * 150'000 + 80'000));
}

TEST(PracticeWords, OnlyTheWholeWordsMatchCaseSensitively) {
  EXPECT_TRUE(IsPracticeWord("pinecrest"));
  EXPECT_TRUE(IsPracticeWord("riverbend"));
  EXPECT_TRUE(IsPracticeWord("tangerine"));
  EXPECT_FALSE(IsPracticeWord("Pinecrest"));
  EXPECT_FALSE(IsPracticeWord("pinecres"));
  // A trailing space counts as a difference; the word is not trimmed before it is compared.
  EXPECT_FALSE(IsPracticeWord("pinecrest "));
  EXPECT_FALSE(IsPracticeWord(""));
}

}  // namespace
}  // namespace typing

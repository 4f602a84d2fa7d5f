// The adaptive recogniser's features, figures, score, threshold and admission on a worked
// example small enough to follow by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "typing/recognition/adaptive_recogniser.h"
#include "tests/platform/result_testing.h"

namespace {

using recognition::TypingRow;

// The last value, the hold of the last key, is the only one no press-to-press interval uses;
// only it differs between rows, the other 16 values are alike.
constexpr int kLastHold = 15;

TypingRow RowWithLastHold(int32_t hold) {
  TypingRow row;
  row.fill(50000);
  row[kLastHold] = hold;
  return row;
}

// User rows with last holds of 100, 200 and 800 ms: on the log scale, in units of ln 2, at
// 0, 1 and 3 (distances are ratios, so the unit cancels). Means and mean absolute deviations:
//   all three: mean 4/3, deviation (4/3 + 1/3 + 5/3) / 3 = 10/9;
//   leaving out 0: mean 2, deviation 1      → distance 2
//   leaving out 1: mean 1.5, deviation 1.5  → distance 0.5 / 1.5 = 1/3
//   leaving out 3: mean 0.5, deviation 0.5  → distance 2.5 / 0.5 = 5
// so d_med = 2 and d95 = 5 (nearest rank 3 of 3). The alike values have no spread; the floor
// keeps them from dividing by zero and adds nothing to the distances.
class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_OK_AND_ASSIGN(figures_, recognition::ComputeFigures(rows_));
  }
  static double Ln2() { return std::log(2.0); }
  std::vector<TypingRow> rows_ = {RowWithLastHold(100000), RowWithLastHold(200000),
                                  RowWithLastHold(800000)};
  recognition::TypingFigures figures_;
};

TEST_F(WorkedExample, FiguresComeFromTheUsersRowsAndTheirLeaveOneOutDistances) {
  EXPECT_NEAR(figures_.mean[kLastHold], std::log(0.1) + 4.0 / 3.0 * Ln2(), 1e-12);
  EXPECT_NEAR(figures_.spread[kLastHold], 10.0 / 9.0 * Ln2(), 1e-12);
  // Squares (16 + 1 + 25) / 9 over 3 rows.
  EXPECT_NEAR(figures_.sd[kLastHold], std::sqrt(14.0) / 3.0 * Ln2(), 1e-12);
  EXPECT_DOUBLE_EQ(figures_.mean[5], std::log(0.05));
  EXPECT_DOUBLE_EQ(figures_.spread[5], recognition::kSpreadFloor);
  EXPECT_DOUBLE_EQ(figures_.sd[5], recognition::kSpreadFloor);
  EXPECT_NEAR(figures_.d_med, 2.0, 1e-12);
  EXPECT_NEAR(figures_.d95, 5.0, 1e-12);
}

TEST_F(WorkedExample, ThresholdAndScore) {
  EXPECT_NEAR(recognition::AcceptanceThreshold(figures_), std::sqrt(0.9 * std::exp(-5.0 / 2.0)),
              1e-12);
  // 400 ms lies at 2: (2 − 4/3) / (10/9) = 0.6 from the user's rows.
  const TypingRow typing = RowWithLastHold(400000);
  EXPECT_NEAR(recognition::ScaledManhattan(typing, figures_), 0.6, 1e-12);
  EXPECT_NEAR(recognition::Score(typing, figures_, 0.8), std::sqrt(0.8 * std::exp(-0.6 / 2.0)),
              1e-12);
  // A network sure it is not the user outweighs any similarity.
  EXPECT_EQ(recognition::Score(rows_[1], figures_, 0.0), 0.0);
}

TEST_F(WorkedExample, InputsAreZScoresClippedToFivePlusAConstantOne) {
  const std::vector<double> near = recognition::AdaptiveInputs(RowWithLastHold(400000), figures_);
  ASSERT_EQ(near.size(), 18u);
  // (2 − 4/3) / (√14 / 3)
  EXPECT_NEAR(near[kLastHold], 2.0 / std::sqrt(14.0), 1e-12);
  EXPECT_DOUBLE_EQ(near[1], 0.0);
  EXPECT_DOUBLE_EQ(near[17], 1.0);
  EXPECT_DOUBLE_EQ(recognition::AdaptiveInputs(RowWithLastHold(2000000000), figures_)[kLastHold], 5.0);
  // 1 µs counts as 1 ms: at log2(0.01 / 0.1) ≈ −3.3 on the scale above, z ≈ −6.4.
  EXPECT_DOUBLE_EQ(recognition::AdaptiveInputs(RowWithLastHold(1), figures_)[kLastHold], -5.0);
}

TEST(TypingFeatures, AreLogsOfHoldsAndOfPressToPressIntervals) {
  TypingRow row;
  row.fill(50000);
  row[0] = 100000;  // hold of key 0
  row[2] = -30000;  // key 1 pressed 30 ms before key 0 was released: 70 ms press to press
  row[3] = 80000;   // hold of key 2
  row[4] = 20000;   // key 2 pressed 20 ms after key 1's release: 100 ms press to press
  row[6] = -79500;  // key 3 pressed 500 µs after key 2: counted as 1 ms
  const recognition::TimingFigures features = recognition::TimingFeatures(row);
  EXPECT_DOUBLE_EQ(features[0], std::log(0.1));
  EXPECT_DOUBLE_EQ(features[1], std::log(0.05));
  EXPECT_DOUBLE_EQ(features[2], std::log(0.07));
  EXPECT_DOUBLE_EQ(features[3], std::log(0.08));
  EXPECT_DOUBLE_EQ(features[4], std::log(0.07));  // 50 ms hold of key 1 + 20 ms
  EXPECT_DOUBLE_EQ(features[6], std::log(0.001));
  EXPECT_DOUBLE_EQ(features[16], std::log(0.1));
}

TEST(TypingFigures, TooFewOrAllAlikeRowsAreRefused) {
  EXPECT_EQ(recognition::ComputeFigures({RowWithLastHold(1000), RowWithLastHold(2000)}).status(),
            platform::Status(platform::B_BAD_VALUE,
                             "At least 3 typings of the user are needed; 2 were given."));
  EXPECT_EQ(recognition::ComputeFigures(std::vector<TypingRow>(5, RowWithLastHold(7000))).status(),
            platform::Status(platform::B_BAD_VALUE,
                             "The user's typings are all alike; they cannot be told from each other."));
}

struct AdmissionCase {
  const char* name;
  double score;
  int32_t last_hold;  // µs, against the worked example's rows
  bool accepted;
  bool admitted;
};

class Admission : public ::testing::TestWithParam<AdmissionCase> {};

// With the worked example's figures (d95 = 5), a typing must lie within 0.8 × 5 = 4 of the
// user's rows: 400 ms lies at 0.6, 3.2 s at (5 − 4/3) / (10/9) = 3.3, 6.4 s at 4.2.
TEST_P(Admission, AnAcceptedTypingJoinsOnlyWellAboveTheThresholdAndCloseToTheUsersRows) {
  const AdmissionCase& c = GetParam();
  constexpr double kThreshold = 0.5;
  EXPECT_EQ(recognition::Accepts(c.score, kThreshold), c.accepted);

  recognition::RecognitionProfile profile;
  profile.book.user_rows = {RowWithLastHold(100000), RowWithLastHold(200000),
                            RowWithLastHold(800000)};
  ASSERT_OK_AND_ASSIGN(profile.figures, recognition::ComputeFigures(profile.book.user_rows));
  profile.threshold = kThreshold;
  EXPECT_EQ(recognition::AdmitIfDeserved(profile, RowWithLastHold(c.last_hold), c.score),
            c.admitted);
  EXPECT_EQ(profile.book.user_rows.size(), c.admitted ? 4u : 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Typings, Admission,
    ::testing::Values(AdmissionCase{"Below", 0.4999, 400000, false, false},
                      AdmissionCase{"AtThreshold", 0.5, 400000, true, false},
                      AdmissionCase{"JustUnderTheMargin", 0.5499, 400000, true, false},
                      AdmissionCase{"AtTheMargin", 0.55, 400000, true, true},
                      AdmissionCase{"SureAndNear", 1.0, 400000, true, true},
                      AdmissionCase{"SureAndFurtherOut", 1.0, 3200000, true, true},
                      AdmissionCase{"SureButTooFar", 1.0, 6400000, true, false},
                      AdmissionCase{"TooFarAndLow", 0.5, 6400000, true, false}),
    [](const ::testing::TestParamInfo<AdmissionCase>& info) { return info.param.name; });

TEST(Admission, TheUsersRowsKeepTheNewestFifty) {
  recognition::EnrolmentBook book;
  for (int i = 0; i < 50; ++i) book.user_rows.push_back(RowWithLastHold(i));
  book.impostor_rows = {RowWithLastHold(-1)};
  recognition::AddUserRow(book, RowWithLastHold(50));
  recognition::AddUserRow(book, RowWithLastHold(51));
  ASSERT_EQ(book.user_rows.size(), 50u);
  EXPECT_EQ(book.user_rows.front()[kLastHold], 2);
  EXPECT_EQ(book.user_rows.back()[kLastHold], 51);
  EXPECT_EQ(book.impostor_rows.size(), 1u);
}

TEST(Relearning, KeepsTheThresholdFixedAtEnrolment) {
  recognition::EnrolmentBook book;
  book.user_rows = {RowWithLastHold(100000), RowWithLastHold(200000), RowWithLastHold(800000)};
  recognition::AdaptiveLearning first;
  ASSERT_OK_AND_ASSIGN(first, recognition::PrepareLearning(book));
  recognition::RecognitionProfile profile = recognition::EnrolProfile(book, first.figures, {"1 a"});
  const double threshold = profile.threshold;

  recognition::AddUserRow(profile.book, RowWithLastHold(300000));
  recognition::AdaptiveLearning second;
  ASSERT_OK_AND_ASSIGN(second, recognition::PrepareLearning(profile.book));
  recognition::AdoptRelearnedNetwork(profile, second.figures, {"2 b", "2 c", "2 d"});
  EXPECT_EQ(profile.threshold, threshold);
  EXPECT_EQ(profile.networks, (std::vector<std::string>{"2 b", "2 c", "2 d"}));
  EXPECT_NE(profile.figures.d_med, first.figures.d_med);
  ASSERT_EQ(second.inputs.inputs.size(), 4u);
  EXPECT_EQ(second.inputs.targets, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

}  // namespace

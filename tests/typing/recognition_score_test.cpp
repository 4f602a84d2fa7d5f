// The adaptive recogniser's figures, score, threshold and admission on a worked example small
// enough to follow by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "typing/recognition/adaptive_recogniser.h"

namespace {

using recognition::TypingRow;

// Only the first timing value differs between rows; the other 16 are alike.
TypingRow RowWithFirst(int32_t first) {
  TypingRow row;
  row.fill(50000);
  row[0] = first;
  return row;
}

// User rows 10 000, 12 000 and 17 000 µs. Means and mean absolute deviations:
//   all three: mean 13 000, deviation 8000/3;
//   leaving out 10 000: mean 14 500, deviation 2500  → distance 4500/2500 = 1.8
//   leaving out 12 000: mean 13 500, deviation 3500  → distance 1500/3500
//   leaving out 17 000: mean 11 000, deviation 1000  → distance 6000/1000 = 6
// so d_med = 1.8 and d95 = 6 (nearest rank 3 of 3). The alike values have no spread; the
// floor of 1000 µs keeps them from dividing by zero and adds nothing to the distances.
class WorkedExample : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(recognition::ComputeFigures(rows_, &figures_), platform::B_OK);
  }
  std::vector<TypingRow> rows_ = {RowWithFirst(10000), RowWithFirst(12000), RowWithFirst(17000)};
  recognition::TypingFigures figures_;
};

TEST_F(WorkedExample, FiguresComeFromTheUsersRowsAndTheirLeaveOneOutDistances) {
  EXPECT_DOUBLE_EQ(figures_.mean[0], 13000.0);
  EXPECT_DOUBLE_EQ(figures_.spread[0], 8000.0 / 3.0);
  EXPECT_DOUBLE_EQ(figures_.sd[0], std::sqrt((9e6 + 1e6 + 16e6) / 3.0));
  EXPECT_DOUBLE_EQ(figures_.spread[5], recognition::kSpreadFloorMicros);
  EXPECT_DOUBLE_EQ(figures_.sd[5], recognition::kSpreadFloorMicros);
  EXPECT_DOUBLE_EQ(figures_.d_med, 1.8);
  EXPECT_DOUBLE_EQ(figures_.d95, 6.0);
}

TEST_F(WorkedExample, ThresholdAndScore) {
  EXPECT_DOUBLE_EQ(recognition::AcceptanceThreshold(figures_), (0.9 + std::exp(-6.0 / 1.8)) / 2.0);
  // 15 000 µs lies 2000 / (8000/3) = 0.75 from the user's rows.
  const TypingRow typing = RowWithFirst(15000);
  EXPECT_DOUBLE_EQ(recognition::ScaledManhattan(typing, figures_), 0.75);
  EXPECT_DOUBLE_EQ(recognition::Score(typing, figures_, 0.8), (0.8 + std::exp(-0.75 / 1.8)) / 2.0);
}

TEST_F(WorkedExample, InputsAreZScoresClippedToFivePlusAConstantOne) {
  const double sd = std::sqrt(26e6 / 3.0);
  const std::vector<double> near = recognition::AdaptiveInputs(RowWithFirst(15000), figures_);
  ASSERT_EQ(near.size(), 18u);
  EXPECT_DOUBLE_EQ(near[0], 2000.0 / sd);
  EXPECT_DOUBLE_EQ(near[1], 0.0);
  EXPECT_DOUBLE_EQ(near[17], 1.0);
  EXPECT_DOUBLE_EQ(recognition::AdaptiveInputs(RowWithFirst(100000), figures_)[0], 5.0);
  EXPECT_DOUBLE_EQ(recognition::AdaptiveInputs(RowWithFirst(-100000), figures_)[0], -5.0);
}

TEST(TypingFigures, TooFewOrAllAlikeRowsAreRefused) {
  recognition::TypingFigures figures;
  std::string error;
  EXPECT_EQ(recognition::ComputeFigures({RowWithFirst(1), RowWithFirst(2)}, &figures, &error),
            platform::B_BAD_VALUE);
  EXPECT_NE(error, "");
  error.clear();
  EXPECT_EQ(recognition::ComputeFigures(std::vector<TypingRow>(5, RowWithFirst(7)), &figures, &error),
            platform::B_BAD_VALUE);
  EXPECT_NE(error, "");
}

struct AdmissionCase {
  const char* name;
  double score;
  bool accepted;
  bool admitted;
};

class Admission : public ::testing::TestWithParam<AdmissionCase> {};

TEST_P(Admission, AnAcceptedTypingJoinsOnlyWellAboveTheThreshold) {
  const AdmissionCase& c = GetParam();
  constexpr double kThreshold = 0.5;
  EXPECT_EQ(recognition::Accepts(c.score, kThreshold), c.accepted);
  EXPECT_EQ(recognition::Admits(c.score, kThreshold), c.admitted);

  recognition::RecognitionProfile profile;
  profile.threshold = kThreshold;
  profile.book.user_rows = {RowWithFirst(1)};
  EXPECT_EQ(recognition::AdmitIfDeserved(profile, RowWithFirst(2), c.score), c.admitted);
  EXPECT_EQ(profile.book.user_rows.size(), c.admitted ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, Admission,
    ::testing::Values(AdmissionCase{"Below", 0.4999, false, false},
                      AdmissionCase{"AtThreshold", 0.5, true, false},
                      AdmissionCase{"JustUnderTheMargin", 0.5499, true, false},
                      AdmissionCase{"AtTheMargin", 0.55, true, true},
                      AdmissionCase{"Sure", 1.0, true, true}),
    [](const ::testing::TestParamInfo<AdmissionCase>& info) { return info.param.name; });

TEST(Admission, TheUsersRowsKeepTheNewestFifty) {
  recognition::EnrolmentBook book;
  for (int i = 0; i < 50; ++i) book.user_rows.push_back(RowWithFirst(i));
  book.impostor_rows = {RowWithFirst(-1)};
  recognition::AddUserRow(book, RowWithFirst(50));
  recognition::AddUserRow(book, RowWithFirst(51));
  ASSERT_EQ(book.user_rows.size(), 50u);
  EXPECT_EQ(book.user_rows.front()[0], 2);
  EXPECT_EQ(book.user_rows.back()[0], 51);
  EXPECT_EQ(book.impostor_rows.size(), 1u);
}

TEST(Relearning, KeepsTheThresholdFixedAtEnrolment) {
  recognition::EnrolmentBook book;
  book.user_rows = {RowWithFirst(10000), RowWithFirst(12000), RowWithFirst(17000)};
  recognition::AdaptiveLearning first;
  ASSERT_EQ(recognition::PrepareLearning(book, &first), platform::B_OK);
  recognition::RecognitionProfile profile = recognition::EnrolProfile(book, first.figures, "1 a");
  const double threshold = profile.threshold;

  recognition::AddUserRow(profile.book, RowWithFirst(30000));
  recognition::AdaptiveLearning second;
  ASSERT_EQ(recognition::PrepareLearning(profile.book, &second), platform::B_OK);
  recognition::AdoptRelearnedNetwork(profile, second.figures, "2 b");
  EXPECT_EQ(profile.threshold, threshold);
  EXPECT_EQ(profile.network, "2 b");
  EXPECT_NE(profile.figures.d_med, first.figures.d_med);
  ASSERT_EQ(second.inputs.inputs.size(), 4u);
  EXPECT_EQ(second.inputs.targets, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

}  // namespace

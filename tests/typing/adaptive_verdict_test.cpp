// The adaptive verdict scores only an output of the adaptive network: an answer of a network
// of another shape, or one without a finite output, is not scored and lets nobody in.
#include "typing/adaptive_verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "tests/platform/result_testing.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace {

// Consecutive timings rise by 1000 from the base, so RowOf(90000) starts 90000, 91000, 92000, and
// rows of two bases differ by the same amount at every position.
recognition::TypingRow RowOf(int32_t base) {
  recognition::TypingRow row{};
  for (size_t i = 0; i < row.size(); ++i) row[i] = base + int32_t(i) * 1000;
  return row;
}

// The input count stands for the network's shape; an empty output is an answer that carried none.
struct VerdictCase {
  const char* name;
  int32_t network_inputs;
  std::optional<double> output;
  bool scored;
};

class AdaptiveVerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(AdaptiveVerdictTest, OnlyAFiniteOutputOfTheAdaptiveNetworkIsScored) {
  recognition::EnrolmentBook book;
  // The three rows lie 5000 apart at each position, so no timing is constant across the enrolment.
  book.user_rows = {RowOf(90000), RowOf(95000), RowOf(100000)};
  recognition::AdaptiveLearning learning;
  ASSERT_OK_AND_ASSIGN(learning, recognition::PrepareLearning(book));
  const recognition::RecognitionProfile profile =
      recognition::EnrolProfile(book, learning.figures, {"1 a"});

  const VerdictCase& c = GetParam();
  // The typing equals the middle enrolled row, and every case shares it, so only the input count
  // and the output can change the verdict.
  const typing::AdaptiveVerdict verdict =
      typing::DecideAdaptive(profile, RowOf(95000), c.network_inputs, c.output);
  EXPECT_EQ(verdict.scored, c.scored);
  // A scored case checks only that the score is finite; whether it grants is left open here.
  if (c.scored) {
    EXPECT_TRUE(std::isfinite(verdict.score));
  } else {
    EXPECT_FALSE(verdict.granted);
  }
}

// PlainNetwork repeats the 0.95 of AdaptiveNetwork, so the input count alone makes it unscored;
// the last three keep the adaptive count and vary the output. The names become test name suffixes,
// which GoogleTest requires to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdaptiveVerdictTest,
    testing::Values(
        VerdictCase{"AdaptiveNetwork", recognition::kAdaptiveInputCount, 0.95, true},
        VerdictCase{"PlainNetwork", recognition::kTimingCount, 0.95, false},
        VerdictCase{"NoOutput", recognition::kAdaptiveInputCount, std::nullopt, false},
        VerdictCase{"NotANumber", recognition::kAdaptiveInputCount,
                    std::numeric_limits<double>::quiet_NaN(), false},
        VerdictCase{"Infinite", recognition::kAdaptiveInputCount,
                    std::numeric_limits<double>::infinity(), false}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

}  // namespace

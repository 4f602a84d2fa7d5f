// The step-up login rule: the running mean of (score − threshold) decides after each typing,
// with a band in which one more typing is asked for and a final cut after the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/recognition_eval_login_report.h"
#include "typing/recognition/step_up_login.h"
#include "typing/recognition/step_up_session.h"

namespace {

using recognition::LoginStep;
using recognition::StepUpLogin;
using recognition::StepUpRule;

constexpr StepUpRule kRule{-0.25, 0.04, -0.10, 3};
constexpr double kThreshold = 0.6;

struct Case {
  std::string name;
  std::vector<double> margins;  // score − threshold of each typing
  std::vector<LoginStep> steps; // the answer after each
};

class StepUpRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(StepUpRuleTest, DecidesOnTheRunningMean) {
  const Case& c = GetParam();
  StepUpLogin login(kRule);
  for (std::size_t k = 0; k < c.margins.size(); ++k) {
    EXPECT_EQ(login.Add(kThreshold + c.margins[k], kThreshold), c.steps[k]) << "typing " << k + 1;
    EXPECT_EQ(login.decided(), c.steps[k] != LoginStep::kAnotherTyping);
  }
  EXPECT_EQ(login.typings(), int(c.margins.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Typings, StepUpRuleTest,
    ::testing::Values(
        Case{"ClearOnTheFirst", {0.10}, {LoginStep::kGrant}},
        Case{"AtTheTopOfTheBand", {0.04}, {LoginStep::kGrant}},
        Case{"JustBelowTheTop", {0.039}, {LoginStep::kAnotherTyping}},
        Case{"AtTheBottomOfTheBand", {-0.25}, {LoginStep::kAnotherTyping}},
        Case{"BelowTheBand", {-0.26}, {LoginStep::kRefuse}},
        // The second typing lifts the mean to (−0.05 + 0.15) / 2 = 0.05.
        Case{"SecondLiftsTheMean", {-0.05, 0.15}, {LoginStep::kAnotherTyping, LoginStep::kGrant}},
        // (−0.2 − 0.35) / 2 < −0.25.
        Case{"SecondSinksTheMean", {-0.2, -0.35}, {LoginStep::kAnotherTyping, LoginStep::kRefuse}},
        // Mean −0.09 after three: at or above the final cut −0.10.
        Case{"ThirdReachesTheCut",
             {-0.2, 0.03, -0.1},
             {LoginStep::kAnotherTyping, LoginStep::kAnotherTyping, LoginStep::kGrant}},
        Case{"ThirdMissesTheCut",
             {-0.2, 0.03, -0.14},
             {LoginStep::kAnotherTyping, LoginStep::kAnotherTyping, LoginStep::kRefuse}}),
    [](const auto& info) { return info.param.name; });

TEST(StepUpLogin, SingleTypingRuleIsTheThreshold) {
  StepUpLogin at(recognition::kSingleTypingRule);
  EXPECT_EQ(at.Add(0.6, 0.6), LoginStep::kGrant);
  StepUpLogin below(recognition::kSingleTypingRule);
  EXPECT_EQ(below.Add(0.5999, 0.6), LoginStep::kRefuse);
}

TEST(StepUpLogin, TakesNoTypingAfterTheDecision) {
  StepUpLogin login(kRule);
  ASSERT_EQ(login.Add(kThreshold - 0.5, kThreshold), LoginStep::kRefuse);
  EXPECT_EQ(login.Add(kThreshold + 1.0, kThreshold), LoginStep::kRefuse);
  EXPECT_EQ(login.typings(), 1);
}

// Operating point of the measurement: the lowest FRR among the offsets that keep the FAR at
// or below the figure.
TEST(FrrAtFar, TakesTheLowestOffsetWithinTheImpostorRate) {
  const std::vector<double> genuine = {-0.3, -0.1, 0.0, 0.1, 0.2};
  // Ten impostor margins; at most one may reach the offset for a FAR of 10 %.
  const std::vector<double> impostor = {-1, -0.9, -0.8, -0.7, -0.6, -0.5, -0.4, -0.2, -0.05, 0.3};
  EXPECT_DOUBLE_EQ(recognition_eval::FrrAtFar(genuine, impostor, 0.10), 0.4);  // offset > −0.05
  EXPECT_DOUBLE_EQ(recognition_eval::FrrAtFar(genuine, impostor, 0.01), 1.0);  // offset > 0.3
  EXPECT_DOUBLE_EQ(recognition_eval::FrrAtFar(genuine, impostor, 0.20), 0.2);  // offset > −0.2
}

}  // namespace

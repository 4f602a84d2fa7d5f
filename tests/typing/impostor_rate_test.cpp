// The adaptive threshold set for a chosen impostor login rate, and the user rows the network
// learns from when the book holds more than one sitting's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/impostor_rate.h"
#include "tests/platform/result_testing.h"

namespace {

using recognition::TypingRow;

// One login is replayed from each of `scores` as its first typing, against `threshold`; `granted`
// is the share of those logins that get in.
struct LoginShareCase {
  const char* name;
  std::vector<double> scores;
  double threshold;
  double granted;
};

class GrantedLoginShareTest : public ::testing::TestWithParam<LoginShareCase> {};

// The step-up rule: a mean margin ≥ 0 grants, < −0.25 refuses, a login that runs out of
// typings is granted when its mean reaches −0.05.
TEST_P(GrantedLoginShareTest, ReplaysOneLoginFromEveryScore) {
  EXPECT_DOUBLE_EQ(recognition::GrantedLoginShare(GetParam().scores, GetParam().threshold,
                                                  recognition::kStepUpRule),
                   GetParam().granted);
}

// Margins are score minus threshold. From {0.1, 0.9} at 0.5 the first login has margin −0.4 and is
// refused, the second has 0.4 and is granted: one of two, 0.5. From {0.4, 0.7} the first has −0.1,
// neither granted nor refused, and the next typing lifts the mean to (−0.1 + 0.2) / 2 = 0.05. A
// lone 0.4 ends at −0.1, below the cut of −0.05; a lone 0.47 ends at −0.03, above it. No scores
// must give 0, not a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Logins, GrantedLoginShareTest,
    ::testing::Values(
        LoginShareCase{"AllClear", {0.5, 0.6}, 0.5, 1.0},
        LoginShareCase{"FirstRefusedSecondGranted", {0.1, 0.9}, 0.5, 0.5},
        LoginShareCase{"UnsureThenGrantedByTheNext", {0.4, 0.7}, 0.5, 1.0},
        LoginShareCase{"UnsureAndOutOfTypingsBelowTheCut", {0.4}, 0.5, 0.0},
        LoginShareCase{"UnsureAndOutOfTypingsAtTheCut", {0.47}, 0.5, 1.0},
        LoginShareCase{"NoScores", {}, 0.5, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows around a rhythm: each value times a factor drawn from [1 − spread, 1 + spread].
std::vector<TypingRow> RowsAround(int32_t base, double spread, int count, unsigned seed) {
  // The same seed gives the same rows on every run, so a failure can be repeated; callers pass
  // different seeds for user and impostor rows so that the two sets do not share their noise.
  std::mt19937 random(seed);
  std::vector<TypingRow> rows;
  for (int r = 0; r < count; ++r) {
    TypingRow row;
    for (int k = 0; k < recognition::kTimingCount; ++k) {
      // Dividing the raw draw by the generator's largest value puts u in [0, 1]. The engine's
      // sequence is fixed by the standard, while that of the library's distributions is not.
      const double u = double(random()) / double(std::mt19937::max());
      // With base 100000 and spread 0.3, u = 0 gives 70000, u = 0.5 gives 100000 and u = 1 gives
      // 130000; the cast drops the fraction.
      row[k] = int32_t(base * (1.0 + spread * (2.0 * u - 1.0)));
    }
    rows.push_back(row);
  }
  return rows;
}

class ImpostorRateThresholdTest : public ::testing::Test {
 protected:
  // Replaces the impostor rows and fills figures_ on the way. ImpostorScores and UserScores read
  // both members, so they speak of the book of the latest call.
  double ThresholdWithImpostorsAt(int32_t base) {
    book_.impostor_rows = RowsAround(base, 0.3, 50, 2);
    // The EXPECT form is needed here: an ASSERT returns without a value, which a function
    // returning double does not allow.
    EXPECT_OK_AND_ASSIGN(figures_, recognition::ComputeFigures(book_.user_rows));
    return recognition::ImpostorRateThreshold(book_, figures_);
  }
  std::vector<double> ImpostorScores() const {
    std::vector<double> scores;
    for (const TypingRow& row : book_.impostor_rows)
      scores.push_back(
          recognition::ProxyScore(recognition::ScaledManhattan(row, figures_), figures_));
    return scores;
  }
  // figures_ was computed from these same user rows, so their distances come from
  // LeaveOneOutDistances and not from ScaledManhattan, as the impostors' do. figures_ serves only
  // to turn the distances into scores.
  std::vector<double> UserScores() const {
    std::vector<double> scores;
    for (double d : recognition::LeaveOneOutDistances(book_.user_rows))
      scores.push_back(recognition::ProxyScore(d, figures_));
    return scores;
  }
  // Fifty user rows and no impostors; each test adds the impostors it needs, or none.
  recognition::EnrolmentBook book_{RowsAround(100000, 0.3, 50, 1), {}};
  recognition::TypingFigures figures_;
};

TEST_F(ImpostorRateThresholdTest, GrantsAtMostTheRateOfImpostorLoginsAndRisesAsTheyComeCloser) {
  // The order matters: the near impostors must come last, because ImpostorScores() below scores
  // the rows that the second call left in the book against `near`. The user rows, and so the
  // figures, are the same for both calls.
  const double far = ThresholdWithImpostorsAt(200000);
  const double near = ThresholdWithImpostorsAt(130000);
  EXPECT_LE(recognition::GrantedLoginShare(ImpostorScores(), near, recognition::kStepUpRule),
            recognition::kImpostorLoginRate);
  EXPECT_LT(far, near);
  // The spread alone would give both books the same threshold.
  EXPECT_NE(near, recognition::AcceptanceThreshold(figures_));
}

TEST_F(ImpostorRateThresholdTest, NeverRefusesTheUsersOwnLoginsBeyondTheBound) {
  // Impostors typing as the user do: no threshold keeps them out; the user's bound decides.
  book_.impostor_rows = book_.user_rows;
  // The impostor rows are set by hand here, so the figures that UserScores and the threshold need
  // must be computed by hand too.
  ASSERT_OK_AND_ASSIGN(figures_, recognition::ComputeFigures(book_.user_rows));
  const double threshold = recognition::ImpostorRateThreshold(book_, figures_);
  EXPECT_LE(1.0 - recognition::GrantedLoginShare(UserScores(), threshold, recognition::kStepUpRule),
            recognition::kMostUserLoginRefusals);
  // A threshold of 0 would also make the profile unreadable: LoadProfile answers bad data for it.
  EXPECT_GT(threshold, 0.0);
}

TEST_F(ImpostorRateThresholdTest, DoesNotSinkToNothingWhenImpostorsAreFarAway) {
  // Twenty times the user's base. The impostors' scores alone would let the threshold drop very
  // low without refusing fewer of them.
  const double threshold = ThresholdWithImpostorsAt(2000000);
  double farthest = 0.0;
  for (double d : recognition::LeaveOneOutDistances(book_.user_rows))
    farthest = std::max(farthest, d);
  // The floor is the score of a typing twice as far off as the user's farthest own row, with 0.001
  // of slack for the search.
  EXPECT_GE(threshold, recognition::ProxyScore(2.0 * farthest, figures_) - 1e-3);
}

TEST_F(ImpostorRateThresholdTest, WithoutImpostorRowsTheSpreadDecides) {
  ASSERT_OK_AND_ASSIGN(figures_, recognition::ComputeFigures(book_.user_rows));
  EXPECT_EQ(recognition::ImpostorRateThreshold(book_, figures_),
            recognition::AcceptanceThreshold(figures_));
  EXPECT_EQ(recognition::EnrolProfile(book_, figures_, {"n"}).threshold,
            recognition::AcceptanceThreshold(figures_));
}

TEST(LearnedUserRowsTest, ThreeSittingsAreThinnedEvenlyKeepingTheNewestOldestFirst) {
  std::vector<TypingRow> rows = RowsAround(100000, 0.3, 150, 3);
  // Overwriting the first value with the row's index lets each surviving row tell where it stood.
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r][0] = int32_t(r);  // the row's place
  const std::vector<TypingRow> learned = recognition::LearnedUserRows(rows);
  ASSERT_EQ(learned.size(), recognition::kLearnedUserRows);
  // The last row of each three survives: places 2, 5, 8 and so on up to 149, the newest. Starting
  // at 0 instead would lose the newest row.
  for (std::size_t k = 0; k < learned.size(); ++k) EXPECT_EQ(learned[k][0], int32_t(3 * k + 2));

  // Fifty rows need no thinning and must come back unchanged and in order.
  const std::vector<TypingRow> one_sitting(rows.begin(), rows.begin() + 50);
  EXPECT_EQ(recognition::LearnedUserRows(one_sitting), one_sitting);
}

TEST(LearnedUserRowsTest, TheFiguresComeFromEveryUserRowThePatternsFromTheLearnedOnes) {
  // 150 user rows are more than are learned, so figures taken from the thinned rows would differ
  // from those of the whole book.
  const recognition::EnrolmentBook book{RowsAround(100000, 0.3, 150, 4),
                                        RowsAround(150000, 0.3, 20, 5)};
  recognition::AdaptiveLearning learning;
  ASSERT_OK_AND_ASSIGN(learning, recognition::PrepareLearning(book));
  recognition::TypingFigures all;
  ASSERT_OK_AND_ASSIGN(all, recognition::ComputeFigures(book.user_rows));
  EXPECT_EQ(learning.figures.d_med, all.d_med);
  EXPECT_EQ(learning.figures.mean, all.mean);
  ASSERT_EQ(learning.inputs.targets.size(), recognition::kLearnedUserRows + 20);
  // The patterns hold the learned user rows first, target 1, then the impostors, target 0; these
  // two lines check both sides of the border.
  EXPECT_EQ(learning.inputs.targets[recognition::kLearnedUserRows - 1], 1.0);
  EXPECT_EQ(learning.inputs.targets[recognition::kLearnedUserRows], 0.0);
  // The last pattern is the last impostor row, and its inputs too must be built with the figures
  // of all 150 user rows.
  EXPECT_EQ(learning.inputs.inputs.back(),
            recognition::AdaptiveInputs(book.impostor_rows.back(), all));
}

}  // namespace

namespace {

// One sitting keeps the spread's threshold; rows of several sittings take the chosen rate's.
TEST(EnrolmentThreshold, OneSittingKeepsTheSpreadsThresholdSeveralTakeTheChosenRate) {
  struct Case {
    const char* name;
    int user_rows;
    bool chosen_rate;
  };
  const Case cases[] = {
      {"one sitting", int(recognition::kKeptUserRows), false},
      {"a second sitting begun", int(recognition::kKeptUserRows) + 1, true},
      {"three sittings", int(recognition::kMostUserRows), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recognition::EnrolmentBook book;
    book.user_rows = RowsAround(100000, 0.15, c.user_rows, 7);
    // Impostors close to the user: the chosen rate's threshold lies above the spread's.
    book.impostor_rows = RowsAround(104000, 0.15, 50, 8);
    recognition::TypingFigures figures;
    ASSERT_OK_AND_ASSIGN(figures, recognition::ComputeFigures(book.user_rows));
    const double expected = c.chosen_rate ? recognition::ImpostorRateThreshold(book, figures)
                                          : recognition::AcceptanceThreshold(figures);
    // The fixture tells the two rules apart.
    EXPECT_NE(recognition::ImpostorRateThreshold(book, figures),
              recognition::AcceptanceThreshold(figures));
    EXPECT_DOUBLE_EQ(recognition::EnrolmentThreshold(book, figures), expected);
    EXPECT_DOUBLE_EQ(recognition::EnrolProfile(book, figures, {"n"}).threshold, expected);
  }
}

}  // namespace

namespace {

// The strict threshold: the chosen-rate rule with the strict constants, for one sitting and
// several alike; a profile's strictness can be changed both ways from its own rows.
TEST(Strictness, TheStrictThresholdIsTheStrictRulesAndChangingItRederivesFromTheRows) {
  for (int user_rows : {int(recognition::kKeptUserRows), int(recognition::kMostUserRows)}) {
    SCOPED_TRACE(user_rows);
    recognition::EnrolmentBook book;
    book.user_rows = RowsAround(100000, 0.15, user_rows, 7);
    book.impostor_rows = RowsAround(104000, 0.15, 50, 8);
    recognition::TypingFigures figures;
    ASSERT_OK_AND_ASSIGN(figures, recognition::ComputeFigures(book.user_rows));
    const double normal = recognition::EnrolmentThreshold(book, figures);
    const double strict = recognition::EnrolmentThreshold(book, figures, recognition::Strictness::kStrict);
    EXPECT_DOUBLE_EQ(strict, recognition::ImpostorRateThreshold(book, figures, recognition::kStrictRateRule));
    EXPECT_GT(strict, normal);
    // Impostors far away: the strict rule's own threshold sinks, the normal one bounds it.
    recognition::EnrolmentBook far = book;
    far.impostor_rows = RowsAround(1000000, 0.15, 50, 9);
    const double far_normal = recognition::EnrolmentThreshold(far, figures);
    const double strict_rule = recognition::ImpostorRateThreshold(far, figures, recognition::kStrictRateRule);
    EXPECT_DOUBLE_EQ(recognition::EnrolmentThreshold(far, figures, recognition::Strictness::kStrict),
                     std::max(far_normal, strict_rule));
    // One sitting's spread threshold is the one that bounds it there.
    if (user_rows == int(recognition::kKeptUserRows)) {
      EXPECT_LT(strict_rule, far_normal);
    }

    recognition::RecognitionProfile profile = recognition::EnrolProfile(book, figures, {"n"});
    EXPECT_EQ(profile.strictness, recognition::Strictness::kNormal);
    recognition::SetStrictness(profile, recognition::Strictness::kStrict);
    EXPECT_EQ(profile.strictness, recognition::Strictness::kStrict);
    EXPECT_DOUBLE_EQ(profile.threshold, strict);
    EXPECT_EQ(profile.networks, std::vector<std::string>{"n"});  // the same network
    recognition::SetStrictness(profile, recognition::Strictness::kNormal);
    EXPECT_DOUBLE_EQ(profile.threshold, normal);
  }
}

// The strict rule's cap on the user's own refusals is its own: impostors typing as the user
// are held back up to it, not only up to the normal cap.
TEST(Strictness, TheCapOnTheUsersRefusalsFollowsTheStrictness) {
  recognition::EnrolmentBook book{RowsAround(100000, 0.3, 50, 1), {}};
  book.impostor_rows = book.user_rows;
  recognition::TypingFigures figures;
  ASSERT_OK_AND_ASSIGN(figures, recognition::ComputeFigures(book.user_rows));
  const recognition::ImpostorRateRule strict = recognition::kStrictRateRule;
  const double threshold = recognition::ImpostorRateThreshold(book, figures, strict);
  std::vector<double> user;
  for (double d : recognition::LeaveOneOutDistances(book.user_rows))
    user.push_back(recognition::ProxyScore(d, figures, strict.proxy_output));
  const double refused = 1.0 - recognition::GrantedLoginShare(user, threshold, recognition::kStepUpRule);
  EXPECT_LE(refused, strict.most_user_refusals);
  EXPECT_GT(refused, recognition::kMostUserLoginRefusals);
}

}  // namespace

// Which sitting a start of the trainer records, and the sittings a learning stores.
#include <gtest/gtest.h>

#include "typing/recognition/sittings.h"

namespace {

using recognition::Sitting;
using recognition::SittingPlan;

constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kHour = 3600;

// One row of the table: the sittings a profile recorded, given to PlanSitting at kNow, and what
// the plan must say. Of the earlier sittings just the count is compared.
struct PlanCase {
  const char* name;
  std::vector<Sitting> recorded;
  size_t earlier;
  Sitting current;
  bool keeps_profile_rows;
};

TEST(PlanSitting, GoesOnWithinTheBoundBeginsTheNextAfterItAndANewEnrolmentAfterThree) {
  // The bound itself already counts as ended: a sitting started at kNow - gap + 1 goes on with its
  // 20 rows, while one started a second sooner, at kNow - gap, becomes an earlier one and the
  // current sitting begins with 0 rows.
  const int64_t gap = recognition::kSittingGapSeconds;
  const std::vector<PlanCase> cases = {
      {"no profile", {}, 0, {kNow, 0}, false},
      {"one sitting just before the bound", {{kNow - gap + 1, 20}}, 0, {kNow - gap + 1, 20}, true},
      {"one sitting at the bound", {{kNow - gap, 20}}, 1, {kNow, 0}, true},
      {"a profile without sittings", {{0, 50}}, 1, {kNow, 0}, true},
      {"two sittings, the latest an hour ago", {{kNow - 48 * kHour, 50}, {kNow - kHour, 30}}, 1,
       {kNow - kHour, 30}, true},
      {"two sittings long ago", {{kNow - 48 * kHour, 50}, {kNow - 24 * kHour, 30}}, 2,
       {kNow, 0}, true},
      {"three sittings, the latest an hour ago",
       {{kNow - 48 * kHour, 50}, {kNow - 24 * kHour, 50}, {kNow - kHour, 10}}, 2,
       {kNow - kHour, 10}, true},
      {"three sittings long ago",
       {{kNow - 72 * kHour, 50}, {kNow - 48 * kHour, 50}, {kNow - 24 * kHour, 50}}, 0,
       {kNow, 0}, false},
      // A clock set back: the latest sitting lies in the future, so it is not this one.
      {"a sitting after now", {{kNow + kHour, 20}}, 1, {kNow, 0}, true},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SittingPlan plan = recognition::PlanSitting(c.recorded, kNow);
    EXPECT_EQ(plan.earlier.size(), c.earlier);
    EXPECT_EQ(plan.current.started, c.current.started);
    EXPECT_EQ(plan.current.rows, c.current.rows);
    EXPECT_EQ(plan.keeps_profile_rows, c.keeps_profile_rows);
  }
}

TEST(SittingsAfterLearning, AddTheCurrentSittingWithItsRowsAndLeaveOutOneWithout) {
  // A day is past the bound, so the plan holds the 50-row sitting as earlier and a new current one
  // of 0 rows.
  const SittingPlan next = recognition::PlanSitting({{kNow - 24 * kHour, 50}}, kNow);
  const std::vector<Sitting> two = recognition::SittingsAfterLearning(next, 40);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].rows, 50);
  EXPECT_EQ(two[1].started, kNow);
  EXPECT_EQ(two[1].rows, 40);
  // The same plan with no rows of its own: the earlier sitting alone is stored, so a start without
  // new words does not use up a sitting.
  EXPECT_EQ(recognition::SittingsAfterLearning(next, 0).size(), 1u);
}

}  // namespace

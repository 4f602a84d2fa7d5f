/*
 * Decides from the recorded sittings and the time whether a start continues the latest sitting,
 * adds another or begins anew, and lists the sittings to store afterwards.
 */
#include "typing/recognition/sittings.h"

namespace recognition {

bool HasFutureSitting(const std::vector<Sitting>& recorded, int64_t now) {
  for (const Sitting& sitting : recorded)
    if (sitting.started > now && sitting.started - now > kLargestFutureSeconds) return true;
  return false;
}

SittingPlan PlanSitting(const std::vector<Sitting>& recorded, int64_t now) {
  SittingPlan plan;
  plan.current.started = now;
  if (recorded.empty()) return plan;
  const Sitting& latest = recorded.back();
  // The gap is 14400 s: a start 14399 s after the latest one continues it, one at 14400 s does
  // not.
  if (now >= latest.started && now - latest.started < kSittingGapSeconds) {
    plan.earlier.assign(recorded.begin(), recorded.end() - 1);
    plan.current = latest;
    plan.keeps_profile_rows = true;
  } else if (int(recorded.size()) < kMostSittings) {
    plan.earlier = recorded;
    plan.keeps_profile_rows = true;
  }
  // All sittings done long ago: a new enrolment, from an empty book.
  return plan;
}

std::vector<Sitting> SittingsAfterLearning(const SittingPlan& plan, int32_t current_rows) {
  std::vector<Sitting> sittings = plan.earlier;
  // ParseProfileText refuses a sitting with no rows.
  if (current_rows > 0) sittings.push_back(Sitting{plan.current.started, current_rows});
  return sittings;
}

}  // namespace recognition

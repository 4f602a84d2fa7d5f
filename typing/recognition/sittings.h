#pragma once
// The sittings of an adaptive enrolment: the user records typings at up to three separate
// starts of the trainer, hours apart, so that the profile holds the user's typing of several
// days rather than of one mood. The profile keeps each sitting's start and its count of the
// user's rows; a start of the trainer either goes on with the latest sitting, begins the next
// one on top of the profile's rows, or (all sittings done) begins a new enrolment.
#include <cstdint>
#include <vector>

namespace recognition {

struct Sitting {
  int64_t started = 0;  // seconds since the epoch; 0 for a sitting of unknown time
  int32_t rows = 0;     // the user's rows recorded at it
};

inline constexpr int kMostSittings = 3;
// A start this long after the latest sitting's start is a sitting of its own: a few hours
// let the user's typing change as it does between days (the measurement's sessions were on
// separate days); a restart within them goes on with the same sitting.
inline constexpr int64_t kSittingGapSeconds = 4 * 3600;

// A sitting dated more than this after now was not recorded by a clock that is right now
// (a clock set back since, or a file written by hand): the profile's sittings are then
// damage, never time that passed.
inline constexpr int64_t kLargestFutureSeconds = 24 * 3600;
bool HasFutureSitting(const std::vector<Sitting>& recorded, int64_t now);

// How a start of the trainer at `now` goes on from the recorded sittings.
struct SittingPlan {
  std::vector<Sitting> earlier;  // the sittings before the current one
  Sitting current;               // its start, and its rows recorded before this start
  bool keeps_profile_rows = false;  // the book starts from the profile's rows
};

// `recorded` are a profile's sittings; a profile with user rows and no sittings is one
// sitting of unknown time (pass {{0, rows}}). None recorded: a first sitting from now.
SittingPlan PlanSitting(const std::vector<Sitting>& recorded, int64_t now);

// The sittings to store after a learning of `current_rows` user rows recorded at the
// current sitting (the rows before this start included); a sitting without rows is left out.
std::vector<Sitting> SittingsAfterLearning(const SittingPlan& plan, int32_t current_rows);

}  // namespace recognition

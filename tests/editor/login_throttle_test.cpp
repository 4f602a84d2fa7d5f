// Bounded tries: which refusal locks the login out, and what starts the count again.
#include "editor/login_throttle.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 'r' a refused login, 'g' a granted one; `locks` marks the refusals that lock out.
struct Road {
  const char* name;
  std::string events;
  std::string locks;
};

class LoginThrottleRoads : public ::testing::TestWithParam<Road> {};

TEST_P(LoginThrottleRoads, TheFifthRefusalInARowLocksOut) {
  editor::LoginThrottle throttle;
  std::string locks;
  for (char event : GetParam().events) {
    if (event == 'g') {
      throttle.Granted();
      locks += '.';
    } else {
      locks += throttle.Refused() ? 'L' : '.';
    }
  }
  EXPECT_EQ(locks, GetParam().locks);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LoginThrottleRoads,
    ::testing::Values(Road{"FourRefusals", "rrrr", "...."},
                      Road{"FiveRefusals", "rrrrr", "....L"},
                      Road{"AGrantStartsAgain", "rrrrgrrrr", "........."},
                      Road{"TheLockOutStartsAgain", "rrrrrrrrrr", "....L....L"},
                      Road{"AGrantAfterALockOut", "rrrrrgrrrrr", "....L.....L"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

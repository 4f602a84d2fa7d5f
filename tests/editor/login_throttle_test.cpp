// Bounded tries: which refusal locks the login out, and what starts the count again.
#include "editor/login_throttle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

namespace {

// The count and a lock-out outlive the program: a new throttle on the same file (the editor
// started again) goes on where the last one stopped.
class KeptThrottleTest : public ::testing::Test {
 protected:
  editor::LoginThrottle Throttle() {
    return editor::LoginThrottle(dir_.filePath("tries").toStdString(), [this] { return now_; });
  }
  QTemporaryDir dir_;
  int64_t now_ = 1'700'000'000'000;
};

TEST_F(KeptThrottleTest, RestartingTheEditorGivesNoFreshTries) {
  {
    editor::LoginThrottle first = Throttle();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(first.Refused());
  }
  editor::LoginThrottle second = Throttle();
  EXPECT_EQ(second.RefusalsInARow(), 4);
  EXPECT_TRUE(second.Refused());
  now_ += 10'000;
  EXPECT_EQ(Throttle().RemainingLockOutMs(), editor::kLockOutMs - 10'000);
  now_ += editor::kLockOutMs;
  EXPECT_EQ(Throttle().RemainingLockOutMs(), 0);
  EXPECT_EQ(Throttle().RefusalsInARow(), 0);
}

TEST_F(KeptThrottleTest, AGrantEndsTheCountAndAClockSetBackNeverLengthensALockOut) {
  {
    editor::LoginThrottle throttle = Throttle();
    for (int i = 0; i < 5; ++i) throttle.Refused();
  }
  now_ -= 3'600'000;  // the clock went back an hour
  EXPECT_EQ(Throttle().RemainingLockOutMs(), editor::kLockOutMs);
  Throttle().Granted();
  EXPECT_EQ(Throttle().RemainingLockOutMs(), 0);
  EXPECT_EQ(Throttle().RefusalsInARow(), 0);
}

TEST_F(KeptThrottleTest, ADamagedFileCountsAsNoEarlierTries) {
  QFile file(dir_.filePath("tries"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("refusals lots\n");
  file.close();
  EXPECT_EQ(Throttle().RefusalsInARow(), 0);
  EXPECT_EQ(Throttle().RemainingLockOutMs(), 0);
}

}  // namespace

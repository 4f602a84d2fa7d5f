// Bounded tries: which refusal locks the login out, and what starts the count again.
#include "editor/login_throttle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/typing/damaged_files.h"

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

}  // namespace

namespace {

using damaged_files::Kind;

// A damaged tries file: its texts, and what else may stand in its place.
struct DamagedTries {
  const char* name;
  std::function<bool(const std::string& path)> make;
  bool replaced;  // the count is written in its place at once
};

void PrintTo(const DamagedTries& c, std::ostream* out) { *out << c.name; }

class DamagedTriesTest : public KeptThrottleTest, public ::testing::WithParamInterface<DamagedTries> {};

// The editor starts, gives no fresh tries and locks out nobody who refused nothing: one try
// is left, so the next refusal locks out.
TEST_P(DamagedTriesTest, LeavesOneTryAndNeitherHangsNorCrashes) {
  const std::string path = dir_.filePath("tries").toStdString();
  ASSERT_TRUE(GetParam().make(path));
  int32_t refusals = -1, refusals_again = -1;
  int64_t remaining = -1, remaining_after = -1;
  bool locks = false, replaced = false;
  EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(path, [&] {
    {
      editor::LoginThrottle throttle = Throttle();
      refusals = throttle.RefusalsInARow();
      remaining = throttle.RemainingLockOutMs();
    }
    replaced = std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
    editor::LoginThrottle again = Throttle();
    refusals_again = again.RefusalsInARow();
    locks = again.Refused();
    remaining_after = Throttle().RemainingLockOutMs();
  }));
  EXPECT_EQ(refusals, editor::kMaxRefusalsInARow - 1);
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(replaced, GetParam().replaced);
  // The next start goes on from the count written in the damaged file's place.
  EXPECT_EQ(refusals_again, editor::kMaxRefusalsInARow - 1);
  EXPECT_TRUE(locks);
  EXPECT_EQ(remaining_after, GetParam().replaced ? editor::kLockOutMs : 0);
}

std::function<bool(const std::string&)> Text(std::string text) {
  return [text](const std::string& path) { return bool(std::ofstream(path) << text); };
}
std::function<bool(const std::string&)> Made(Kind kind) {
  return [kind](const std::string& path) {
    return damaged_files::Make(kind, path, "refusals 0\nlocked_until_ms 0\n", editor::kLargestTriesFileBytes);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTriesTest,
    ::testing::Values(DamagedTries{"AWordForTheCount", Text("refusals lots\n"), true},
                      DamagedTries{"Empty", Made(Kind::kEmpty), true},
                      DamagedTries{"CutShort", Text("refusals 2\nlocked_until"), true},
                      DamagedTries{"ANegativeCount", Text("refusals -1\nlocked_until_ms 0\n"), true},
                      DamagedTries{"ACountBeyondALockOut", Text("refusals 9\nlocked_until_ms 0\n"), true},
                      DamagedTries{"ANegativeLockOut", Text("refusals 0\nlocked_until_ms -5\n"), true},
                      DamagedTries{"SomethingAfterTheCount", Text("refusals 0\nlocked_until_ms 0\nmore\n"), true},
                      DamagedTries{"AFifo", Made(Kind::kFifo), true},
                      DamagedTries{"ALinkToDevZero", Made(Kind::kLinkToDevZero), true},
                      DamagedTries{"ALinkToAFile", Made(Kind::kLinkToAFile), true},
                      DamagedTries{"AFileOverTheBound", Made(Kind::kLargerThan), true},
                      // A folder cannot be replaced by a file: every start finds it damaged.
                      DamagedTries{"ADirectory", Made(Kind::kDirectory), false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

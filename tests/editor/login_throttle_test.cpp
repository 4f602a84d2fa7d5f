// Bounded tries: which refusal locks the login out, and what starts the count again.
#include "editor/login_throttle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/platform/faulty_files.h"
#include "tests/typing/damaged_files.h"

namespace {

// 'r' a refused login, 'g' a granted one, 'u' a login that turns undecided (counted at once),
// 'e' the end of that login without a grant; `locks` marks the events that lock out.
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
    } else if (event == 'u') {
      throttle.CountUndecided();
      locks += '.';
    } else if (event == 'e') {
      locks += throttle.EndUndecided() ? 'L' : '.';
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
                      Road{"AGrantAfterALockOut", "rrrrrgrrrrr", "....L.....L"},
                      // An undecided login counts once, at once; the lock-out it completes
                      // begins when it ends.
                      Road{"FiveUndecidedLoginsRefused", "ueueueueue", ".........L"},
                      Road{"AnUndecidedFifthRefusal", "rrrrue", ".....L"},
                      Road{"AnUndecidedLoginGranted", "rrrrugrrrr", ".........."},
                      Road{"RefusedAfterAnUndecidedOne", "ruerrrr", ".....L."}),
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

// The count is written back at each start: on a disk that fails then (a full disk, a failing
// fsync, a crash before the rename), the count written before stays whole and this start,
// which cannot keep the count, begins with a lock-out.
class TriesFileFaultTest : public KeptThrottleTest,
                           public ::testing::WithParamInterface<platform_test::WriteFault> {};

TEST_P(TriesFileFaultTest, TheCountWrittenBeforeStaysWhole) {
  const std::string path = dir_.filePath("tries").toStdString();
  {
    editor::LoginThrottle first = Throttle();
    first.Refused();
    first.Refused();
  }
  std::string before;
  std::getline(std::ifstream(path), before, '\0');

  const platform_test::FaultyFiles files = GetParam().Files();
  ::testing::internal::CaptureStderr();
  editor::LoginThrottle faulty(path, [this] { return now_; }, files);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the caller reports it";
  EXPECT_TRUE(files.Struck());
  EXPECT_EQ(faulty.Unkept(), path);
  EXPECT_EQ(faulty.RemainingLockOutMs(), editor::kLockOutMs);
  const std::string note = faulty.TakeNote();
  EXPECT_EQ(note.rfind("could not keep the count of refused logins: ", 0), 0u) << note;
  EXPECT_EQ(faulty.TakeNote(), "") << "a note is taken once";

  std::string after;
  std::getline(std::ifstream(path), after, '\0');
  EXPECT_EQ(after, before);
  const editor::LoginThrottle next = Throttle();
  EXPECT_EQ(next.RefusalsInARow(), 2);
  EXPECT_TRUE(next.Unkept().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, TriesFileFaultTest, ::testing::ValuesIn(platform_test::kWriteFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The program ends (closed, killed) while a login is undecided: that login was counted, and a
// lock-out it completed begins at the next start.
struct LeftUndecided {
  const char* name;
  int earlier_refusals;
  int32_t refusals_at_start;
  int64_t lock_out_at_start;
};

void PrintTo(const LeftUndecided& c, std::ostream* out) { *out << c.name; }

class LeftUndecidedTest : public KeptThrottleTest, public ::testing::WithParamInterface<LeftUndecided> {};

TEST_P(LeftUndecidedTest, TheNextStartCountsIt) {
  {
    editor::LoginThrottle ended = Throttle();
    for (int i = 0; i < GetParam().earlier_refusals; ++i) ended.Refused();
    ended.CountUndecided();
  }
  now_ += 5'000;
  editor::LoginThrottle next = Throttle();
  EXPECT_EQ(next.RefusalsInARow(), GetParam().refusals_at_start);
  EXPECT_EQ(next.RemainingLockOutMs(), GetParam().lock_out_at_start);
  EXPECT_TRUE(next.Unkept().empty());
  // A start within the lock-out goes on with it; it does not begin again.
  now_ += 10'000;
  EXPECT_EQ(Throttle().RemainingLockOutMs(), std::max<int64_t>(GetParam().lock_out_at_start - 10'000, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, LeftUndecidedTest,
    ::testing::Values(LeftUndecided{"TheFirstRefusal", 0, 1, 0},
                      LeftUndecided{"TheFourthRefusal", 3, 4, 0},
                      LeftUndecided{"TheFifthRefusal", 4, 0, editor::kLockOutMs}),
    [](const auto& info) { return std::string(info.param.name); });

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
  std::string note, note_again;
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(damaged_files::FinishesWithoutWaiting(path, [&] {
    {
      editor::LoginThrottle throttle = Throttle();
      refusals = throttle.RefusalsInARow();
      remaining = throttle.RemainingLockOutMs();
      note = throttle.TakeNote();
      note_again = throttle.TakeNote();
    }
    replaced = std::filesystem::is_regular_file(std::filesystem::symlink_status(path));
    editor::LoginThrottle again = Throttle();
    refusals_again = again.RefusalsInARow();
    locks = again.Refused();
    remaining_after = Throttle().RemainingLockOutMs();
  }));
  // The damage is a line for the caller's log, given once; the throttle prints nothing.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(note.rfind("the count of refused logins is damaged (", 0), 0u) << note;
  EXPECT_NE(note.find("; one try is left"), std::string::npos) << note;
  EXPECT_EQ(note_again, "");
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
                      DamagedTries{"AFileOverTheBound", Made(Kind::kLargerThan), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder in the tries file's place cannot be replaced by the count, which would give fresh
// tries at every start: every start begins with a lock-out instead, and names the file to
// remove.
TEST_F(KeptThrottleTest, AFolderInTheTriesFilesPlaceLocksOutEveryStart) {
  const std::string path = dir_.filePath("tries").toStdString();
  ASSERT_TRUE(Made(Kind::kDirectory)(path));
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    editor::LoginThrottle throttle = Throttle();
    EXPECT_EQ(throttle.RemainingLockOutMs(), editor::kLockOutMs);
    EXPECT_EQ(throttle.Unkept(), path);
    // After the lock-out one try is left, as with a damaged file.
    EXPECT_EQ(throttle.RefusalsInARow(), editor::kMaxRefusalsInARow - 1);
    throttle.Granted();
    now_ += 1'000;
  }
}

}  // namespace

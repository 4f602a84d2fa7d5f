/*
 * Gives each test a session of its own, started in SetUp and dropped in TearDown, with screenshots
 * filed in a folder named after the test. Both screenshot helpers need a live session, and they
 * record each saved path as a test property.
 */
#include "e2e_fixture.h"

#include <algorithm>
#include <climits>

namespace e2e {

void E2eTest::SetUp() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  SessionSetup setup;
  setup.xvfb = XVFB_EXE;
  setup.dbusDaemon = DBUS_DAEMON_EXE;
  setup.busConfig = BUS_CONFIG_FILE;
  // The flag has to be set before this runs, for instance in a derived constructor.
  if (sharedClock_) {
    setup.fakeTimeLibrary = FAKETIME_LIBRARY;
    ASSERT_FALSE(setup.fakeTimeLibrary.isEmpty()) << "a shared clock needs libfaketime (scripts/install-deps.sh)";
  }
  // Parameterized names hold slashes ("Rhythms/TypedRhythm.Types/Even"): one folder each.
  const QString testName = QString("%1.%2").arg(test->test_suite_name(), test->name()).replace('/', '-');
  setup.screenshotDir = QString(E2E_SCREENSHOT_DIR) + "/" + testName;
  std::string error;
  session_ = Session::Start(setup, &error);
  // A fatal failure leaves only this function, so a derived SetUp must check HasFatalFailure()
  // before using the session.
  ASSERT_NE(session_, nullptr) << error;
}

void E2eTest::TearDown() {
  // TearDown also runs after a failed SetUp, when the session may be null.
  if (session_ && HasFailure()) Shot("failure");
  session_.reset();
}

void E2eTest::Shot(const std::string& name, std::optional<WindowId> window) {
  const std::string path = session_->Screenshot(name, window);
  EXPECT_FALSE(path.empty()) << "screenshot " << name << " could not be taken";
  if (!path.empty()) RecordProperty("screenshot_" + name, path);
}

void E2eTest::ShotOfWindows(const std::string& name, const std::vector<WindowId>& windows) {
  // Inverted extremes let the first frame found replace all four; if none is found, right stays
  // below left and the shot fails.
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (WindowId window : windows) {
    const std::optional<ScreenRect> frame = session_->Display().Geometry(window);
    if (!frame) continue;
    left = std::min(left, frame->x);
    top = std::min(top, frame->y);
    // Frames at x 10, width 100 and x 50, width 200 give left 10, right 250, width 240.
    right = std::max(right, frame->x + frame->width);
    bottom = std::max(bottom, frame->y + frame->height);
  }
  const std::string path =
      right > left ? session_->Screenshot(name, ScreenRect{left, top, right - left, bottom - top}) : "";
  EXPECT_FALSE(path.empty()) << "screenshot " << name << " could not be taken";
  if (!path.empty()) RecordProperty("screenshot_" + name, path);
}

}  // namespace e2e

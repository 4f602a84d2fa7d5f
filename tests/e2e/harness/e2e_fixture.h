#pragma once
// The GoogleTest fixture of the end-to-end tests: a fresh Session per test, screenshots in
// the build tree under tests/e2e/screenshots/<Suite>.<Test>/, and one of the whole screen
// when the test fails. A fixture may ask for a clock shared by the session's programs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace e2e {

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Takes a screenshot called `name` and adds its path to the test's output.
  void Shot(const std::string& name, std::optional<WindowId> window = std::nullopt);
  // A screenshot of the smallest part of the screen that holds these windows.
  void ShotOfWindows(const std::string& name, const std::vector<WindowId>& windows);

  std::unique_ptr<Session> session_;
  // Set in a fixture's constructor: the session's programs share one clock that the test can
  // move (Session::SetClockOffset).
  bool sharedClock_ = false;
};

}  // namespace e2e

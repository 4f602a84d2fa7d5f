// The internal-error alert of trainer and editor (offscreen).
#include <gtest/gtest.h>

#include "platform/gui/alert.h"
#include "typing/gui/ierror.h"

namespace typing {
namespace {

TEST(InternalError, IsAStopAlertWithTheMessageOnItsOwnLine) {
  std::vector<platform::gui::AlertContent> shown;
  // Answers 0 in the user's place and keeps a copy of the content, to be compared once ierror has
  // returned.
  auto previous = platform::gui::Alert::SetResponder([&](const platform::gui::AlertContent& c) {
    shown.push_back(c);
    return 0;
  });
  ierror("Couldn't find the delete button.");
  // The former responder goes back before the assertions: a failed ASSERT_EQ leaves the test at
  // once, and the lambda would stay installed with a reference to a destroyed vector.
  platform::gui::Alert::SetResponder(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (platform::gui::AlertContent{"Internal Error",
                                                   "Internal Error:\nCouldn't find the delete button.",
                                                   {"OK"},
                                                   platform::gui::B_STOP_ALERT,
                                                   platform::gui::B_WIDTH_AS_USUAL}));
}

}  // namespace
}  // namespace typing

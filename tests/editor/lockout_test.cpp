// Bounded tries in the running editor: five refused logins in a row lock the login window
// out with our own alert, and the end of the lock-out makes it Ready again.
#include <fstream>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor_fixture.h"
#include "platform/bus/messenger.h"
#include "typing/recognition_choice.h"

namespace editor_test {
namespace {

using LockOutTest = EditorOnBus;

TEST_F(LockOutTest, FiveRefusalsInARowLockTheLoginOutUntilTheLockOutEnds) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    editor::ClavView* view = app_->LoginWindow()->View();
    for (int attempt = 1; attempt <= editor::kMaxRefusalsInARow; ++attempt) {
      SCOPED_TRACE(attempt);
      TypeWord("tangerine", ImpostorRhythm());
      PressLogin();
      ASSERT_TRUE(Until([&] {
        return alerts_.seen.size() >= size_t(attempt) && view->State() != editor::LoginState::kWaiting;
      }));
      if (attempt < editor::kMaxRefusalsInARow) {
        ASSERT_TRUE(Until([&] { return view->State() == editor::LoginState::kReady; }));
      }
    }
    ASSERT_TRUE(Until([&] { return view->State() == editor::LoginState::kLockedOut; }));
    std::vector<std::string> expected(editor::kMaxRefusalsInARow, editor::STR_ACCESS_DENIED);
    expected.push_back(editor::STR_LOCKED_OUT);
    ASSERT_TRUE(Until([&] { return alerts_.seen.size() == expected.size(); }));
    EXPECT_EQ(alerts_.Texts(), expected);
    EXPECT_FALSE(view->WordField()->IsEnabled());
    EXPECT_FALSE(view->LoginButton()->IsEnabled());
    EXPECT_TRUE(view->CloseButton()->IsEnabled());

    // A try during the lock-out sends nothing.
    const size_t answers = Answers().size();
    view->AddPattern();
    Drain();
    EXPECT_EQ(view->State(), editor::LoginState::kLockedOut);
    EXPECT_EQ(Answers().size(), answers);

    // The lock-out's timer fires: Ready, and the count starts again.
    platform::Message over(editor::MSG_LOCK_OVER);
    over.AddInt32("lock", view->LockNumber());
    platform::Messenger(&app_->Login()).SendMessage(over);
    ASSERT_TRUE(Until([&] { return view->State() == editor::LoginState::kReady; }));
    EXPECT_TRUE(view->WordField()->IsEnabled());
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 0);
    TypeWord("pinecrest", UserRhythm());
    PressLogin();
    EXPECT_TRUE(Until([this] { return app_->AccessGranted(); }));
  });
}

TEST_F(LockOutTest, ALockOutGoesOnWhenTheEditorIsStartedAgain) {
  const std::string tries = tries_.filePath("login-tries").toStdString();
  {
    editor::LoginThrottle earlierRun(tries);
    for (int i = 0; i < editor::kMaxRefusalsInARow; ++i) earlierRun.Refused();
  }
  UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(), tries));
  RunApp([this] {
    ASSERT_TRUE(Until([this] {
      return app_->LoginWindow() != nullptr &&
             app_->LoginWindow()->View()->State() == editor::LoginState::kLockedOut;
    }));
    EXPECT_FALSE(app_->LoginWindow()->View()->WordField()->IsEnabled());
  });
}

// A damaged count of refused logins is said once in the application's log (which the program
// prints), not on the window thread's standard error.
TEST_F(LockOutTest, ADamagedCountOfRefusedLoginsIsSaidInTheApplicationsLog) {
  const std::string tries = tries_.filePath("login-tries").toStdString();
  std::ofstream(tries) << "refusals lots\n";
  UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(), tries));
  std::vector<std::string> logged;
  app_->SetLog([&logged](const std::string& line) { logged.push_back(line); });
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    TypeWord("pinecrest", UserRhythm());
    PressLogin();
    ASSERT_TRUE(Until([&] { return !logged.empty(); }));
    EXPECT_EQ(logged.front().rfind("the count of refused logins is damaged (", 0), 0u) << logged.front();
  });
  EXPECT_EQ(logged.size(), 1u);
}

}  // namespace
}  // namespace editor_test

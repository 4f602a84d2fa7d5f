// The trainer and the editor under misuse and faults, in real windows: a stray Enter and a
// learning without impostors, a server stopped while a login waits (its late answer opens
// nothing), and a server killed (the next login starts it again by its name).
#include <gtest/gtest.h>

#include <csignal>

#include "scenario_fixture.h"

namespace e2e {
namespace {

constexpr const char* kNeedImpostors =
    "The network needs impostor words first: without them it cannot tell\n"
    "anyone from you and would let everybody in.\n\n"
    "Tick \"Impostors\" and let someone else type the three words,\n"
    "then launch the learning.";
constexpr const char* kNotAnswering = "Cogitron does not answer.\nPlease try again in a moment.";

using Misuse = Scenario;

TEST_F(Misuse, AStrayEnterLaunchesNothingAndALearningWithoutImpostorsIsRefused) {
  ASSERT_NE(session_->Launch(CLAVITO_EXE), nullptr);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles"));
  ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
  WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Find(kWordField) != nullptr; });
  for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, kUser));
  const WindowControls ready =
      WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });

  // Enter once more on the empty field: nothing is launched, nothing is said.
  const size_t alertsBefore = session_->Alerts().All().size();
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  // "Launch Learning" itself says why it will not learn, and what to do.
  ASSERT_NO_FATAL_FAILURE(Click(ready, kLaunchButton));
  const Alert refused = ExpectAlert(kNeedImpostors);
  EXPECT_EQ(session_->Alerts().All().size(), alertsBefore + 1) << "the Enter showed something";
  ASSERT_TRUE(session_->Display().WaitUntilViewable(refused.window));
  Shot("need-impostors", refused.window);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(refused, "OK"));
  // Still the learning phase, with the words kept.
  const WindowControls after = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
    const Control* launch = c.Find(kLaunchButton);
    return launch != nullptr && launch->label == "Launch Learning" && c.Enabled(kLaunchButton);
  });
  EXPECT_TRUE(after.Enabled(kImpostorBox));
}

TEST_F(Misuse, ALateAnswerOpensNoLoginAndARetryAfterTheServerWasKilledStartsItAgain) {
  ASSERT_NO_FATAL_FAILURE(LearnUserAgainstImpostors(3, 1));
  ASSERT_NE(session_->Launch(SCRIBIO_EXE), nullptr);
  ASSERT_NE(FocusWindow(kLoginTitle), 0u);

  // The server stops while the user logs in: the login is given up and said so...
  const qint64 server = session_->BusNameOwnerPid(COGITRON_BUS_NAME);
  ASSERT_GT(server, 0);
  ASSERT_EQ(::kill(pid_t(server), SIGSTOP), 0);
  ASSERT_NO_FATAL_FAILURE(LogIn("pinecrest", kUser));
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kNotAnswering), "OK"));
  // ...then an impostor logs in and the server goes on: it answers the user's typing first,
  // and that answer must not open the editor for the impostor.
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSlowImpostor));
  ASSERT_EQ(::kill(pid_t(server), SIGCONT), 0);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kDenied), "OK !"));
  EXPECT_FALSE(session_->Display().FindWindow(kFirstDocumentTitle).has_value())
      << "the late answer opened the editor";

  // The server dies; the next login starts it again by its name and lets the user in.
  ASSERT_EQ(::kill(pid_t(server), SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return !session_->BusNameOwned(COGITRON_BUS_NAME); }));
  ASSERT_NO_FATAL_FAILURE(LogIn("pinecrest", kUser));
  const std::optional<WindowId> document = session_->Display().WaitForWindow(kFirstDocumentTitle);
  EXPECT_TRUE(document.has_value()) << "the retry did not open the editor; alerts: "
                                    << session_->Alerts().All().size();
  EXPECT_NE(session_->BusNameOwnerPid(COGITRON_BUS_NAME), server);
}

}  // namespace
}  // namespace e2e

// The application's decision on the server's answers: only the running server's answer to
// the login that waits counts, once; a late answer to a login given up decides nothing; and
// an error report returns the login to Ready.
#include <QProcess>
#include <csignal>
#include <filesystem>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using DecisionTest = EditorOnBus;

// A 'thin' as the editor's plain login sends it: the trainer's network run on `features`, the
// answer going to the editor.
platform::status_t LoginRequest(std::span<const int32_t> features, platform::Message* thin) {
  platform::Result<platform::Message> built = protocol::EncodeTrainerThink(
      std::string(protocol::SCRIBIO_SIG), 0, typing::ToNetworkInput(features));
  if (built.ok()) *thin = std::move(built).value();
  return built.status().code();
}

TEST_F(DecisionTest, AnAnswerFromAnotherProgramChangesNothing) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    QProcess sender;
    sender.start(ANSWER_SENDER_EXE, {});
    ASSERT_TRUE(sender.waitForFinished(20000));
    EXPECT_EQ(sender.readAllStandardOutput().trimmed(), "sent 0");
    ASSERT_TRUE(Until([this] { return !Answers().empty(); }));
    Drain();
    EXPECT_FALSE(app_->AccessGranted());
    EXPECT_NE(app_->LoginWindow(), nullptr);
    EXPECT_TRUE(DocumentWindows().empty());
    EXPECT_TRUE(alerts_.seen.empty());
  });
}

TEST_F(DecisionTest, ASecondAnswerAfterAGrantedLoginChangesNothing) {
  RunApp([this] {
    ASSERT_TRUE(LogIn());
    // The running server answers this program once more.
    std::vector<int32_t> features(17, 9000);
    platform::Message thin;
    ASSERT_EQ(LoginRequest(features, &thin), platform::B_OK);
    ASSERT_EQ(platform::Messenger(protocol::COGITRON_SIG)
                  .SendMessageAsync(thin, platform::Messenger(static_cast<platform::Looper*>(app_.get())), platform::FourCC("tACK")),
              platform::B_OK);
    ASSERT_TRUE(Until([this] { return Answers().size() == 2; }));
    Drain();
    EXPECT_EQ(DocumentWindows().size(), 1u);
    EXPECT_EQ(app_->Registry().OpenWindows(), 1);
    EXPECT_TRUE(alerts_.seen.empty());
  });
}

// The features of `rhythm`, as the login computes them.
std::vector<int32_t> FeaturesOf(const Rhythm& rhythm) {
  const recognition::TypingRow row = RowOf(rhythm);
  return std::vector<int32_t>(row.begin(), row.end());
}

TEST_F(DecisionTest, AnAnswerToNoWaitingLoginGrantsNothing) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    // Another program asks the server to run the user's typing for the editor: the answer
    // would grant, but no login of the editor waits for it.
    platform::Message thin;
    ASSERT_EQ(LoginRequest(FeaturesOf(UserRhythm()), &thin), platform::B_OK);
    ASSERT_EQ(platform::Messenger(protocol::COGITRON_SIG)
                  .SendMessageAsync(thin, platform::Messenger(static_cast<platform::Looper*>(app_.get())),
                                    platform::FourCC("tACK")),
              platform::B_OK);
    ASSERT_TRUE(Until([this] { return !Answers().empty(); }));
    Drain();
    EXPECT_FALSE(app_->AccessGranted());
    EXPECT_NE(app_->LoginWindow(), nullptr);
    EXPECT_TRUE(alerts_.seen.empty());
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 0);
  });
}

TEST_F(DecisionTest, TheLateAnswerOfALoginGivenUpDoesNotDecideTheNextLogin) {
  const pid_t server = pid_t(Server()->Process().processId());
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    // A stopped server reads nothing: the user's login is given up unacknowledged...
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    TypeWord("riverbend", UserRhythm());
    PressLogin();
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text, editor::STR_NOT_ANSWERING);
    ASSERT_EQ(app_->LoginWindow()->View()->State(), editor::LoginState::kReady);
    // ...then an impostor logs in, and the server goes on: it answers the user's typing first.
    TypeWord("riverbend", ImpostorRhythm());
    PressLogin();
    ASSERT_EQ(::kill(server, SIGCONT), 0);
    ASSERT_TRUE(Until([this] { return Answers().size() == 2 && alerts_.seen.size() == 2; }));
    Drain();
    EXPECT_FALSE(app_->AccessGranted());
    EXPECT_EQ(alerts_.seen.back().text, editor::STR_ACCESS_DENIED);
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 1);
  });
  ::kill(server, SIGCONT);
}

TEST_F(DecisionTest, AnErrorReportDuringTheLoginIsShownAndTheLoginIsReadyAgain) {
  // Without the network's file the server's thinking job fails and reports why.
  const fs::path store = StoreDirectory();
  const fs::path aside = store.string() + ".aside";
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    fs::rename(store, aside);
    fs::create_directory(store);
    TypeWord("riverbend", UserRhythm());
    PressLogin();
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().buttons, std::vector<std::string>{"OK !"});
    EXPECT_NE(alerts_.seen.front().text, editor::STR_ACCESS_DENIED);
    EXPECT_NE(alerts_.seen.front().text, editor::STR_INVALID_REPLY);
    editor::ClavWindow* login = app_->LoginWindow();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(Until([login] { return login->View()->State() == editor::LoginState::kReady; }));
    EXPECT_TRUE(login->View()->WordField()->IsEnabled());
    EXPECT_TRUE(login->View()->CloseButton()->IsEnabled());
    EXPECT_FALSE(app_->AccessGranted());
  });
  fs::remove_all(store);
  fs::rename(aside, store);
}

}  // namespace
}  // namespace editor_test

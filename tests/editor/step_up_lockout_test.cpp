// The lock-out counts logins, not typings: an adaptive login that stays unsure over three
// typings and ends refused is one refusal, so four such logins (twelve typings) leave the
// login window open and the fifth locks it out.
#include <signal.h>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor/login_attempt.h"
#include "editor/recovery_folder.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typed_word.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/step_up_login.h"
#include "tests/platform/result_testing.h"

namespace editor_test {
namespace {

class StepUpLockOutTest : public EditorOnBus {
 protected:
  void SetUp() override {
    EditorOnBus::SetUp();
    profile_path_ = tries_.filePath("user.profile").toStdString();
  }

  // The score the stored network and the profile give `row`, asked of the server as the
  // login asks it.
  static double ScoreOf(const std::string& profile_path, const recognition::TypingRow& row) {
    recognition::RecognitionProfile profile;
    EXPECT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(profile_path)));
    platform::Message thin;
    editor::LoginAttempt attempt(profile_path, {}, [&thin](const platform::Message& request) {
      thin = request;
      return platform::B_OK;
    });
    EXPECT_EQ(attempt.Typed("riverbend", CaptureOf(row)).kind, editor::LoginShow::Kind::kSent);
    server_test::Peer login(protocol::SCRIBIO_SIG);
    EXPECT_TRUE(login.Start());
    const auto reply = login.Send(thin);
    EXPECT_TRUE(reply && protocol::IsAcknowledged(*reply));
    const auto answer = login.NextMessage();
    double output = -1.0;
    EXPECT_TRUE(answer && answer->FindDouble(protocol::FIELD_I_THINK, &output) == platform::B_OK);
    return recognition::ScoreTyping(profile, row, output);
  }

  // Enrols, then sets a threshold that puts every typing of the impostor's rhythm 0.15 below
  // it: inside the uncertain band after one and two typings, below the final cut after three.
  void UnsureProfile() {
    ASSERT_NO_FATAL_FAILURE(EnrolAdaptive(profile_path_));
    constexpr double kMargin = -0.15;
    static_assert(kMargin >= recognition::kUncertainBandLow && kMargin < recognition::kUncertainBandHigh);
    static_assert(kMargin < recognition::kFinalCut && recognition::kMaxLoginTypings == 3);
    const recognition::TypingRow row = RowOf(ImpostorRhythm());
    const double score = ScoreOf(profile_path_, row);
    ASSERT_LE(score - kMargin, 1.0) << "the impostor's score leaves no room for the margin";
    recognition::RecognitionProfile profile;
    ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(profile_path_)));
    profile.threshold = score - kMargin;
    ASSERT_OK(recognition::SaveProfile(profile_path_, profile));
  }

  std::string profile_path_;
};

TEST_F(StepUpLockOutTest, ALoginOfThreeUnsureTypingsCountsOneRefusal) {
  ASSERT_NO_FATAL_FAILURE(UnsureProfile());
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(profile_path_)));
  UseApp(std::make_unique<editor::TextApp>(profile_path_, tries_.filePath("login-tries").toStdString()));
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    editor::ClavView* view = app_->LoginWindow()->View();
    for (int login = 1; login <= editor::kMaxRefusalsInARow; ++login) {
      SCOPED_TRACE("login " + std::to_string(login));
      std::string word = typing::word1;
      for (int typing = 1; typing <= 3; ++typing) {
        SCOPED_TRACE("typing " + std::to_string(typing));
        TypeWord(word, ImpostorRhythm());
        PressLogin();
        if (typing < 3) {
          // Unsure: the same login asks for the next word, and counts as one refusal already.
          word = typing::NextPracticeWord(word);
          ASSERT_TRUE(Until([&] {
            return view->State() == editor::LoginState::kReady && view->AskedWord() == word;
          }));
          EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), login);
        }
      }
      ASSERT_TRUE(Until([&] { return alerts_.seen.size() >= size_t(login); }));
      if (login < editor::kMaxRefusalsInARow) {
        ASSERT_TRUE(Until([&] { return view->State() == editor::LoginState::kReady; }));
        EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), login);
        EXPECT_TRUE(view->AskedWord().empty());
      }
    }
    ASSERT_TRUE(Until([&] { return view->State() == editor::LoginState::kLockedOut; }));
    std::vector<std::string> expected(editor::kMaxRefusalsInARow, editor::STR_ACCESS_DENIED);
    expected.push_back(editor::STR_LOCKED_OUT);
    ASSERT_TRUE(Until([&] { return alerts_.seen.size() == expected.size(); }));
    EXPECT_EQ(alerts_.Texts(), expected);
  });
  // Refused logins teach the profile nothing.
  recognition::RecognitionProfile after;
  ASSERT_OK_AND_ASSIGN(after, result_testing::Present(recognition::LoadProfile(profile_path_)));
  EXPECT_EQ(after.book.user_rows, profile.book.user_rows);
}

// The login window of an editor that locked again is the same login: an adaptive login left
// there at its first unsure typing ("Close" ends the editor) has counted one refusal, in the
// same count as the first login's.
TEST_F(StepUpLockOutTest, ALockedLoginLeftAtItsFirstUnsureTypingCountsOneRefusal) {
  ASSERT_NO_FATAL_FAILURE(UnsureProfile());
  const std::string tries = tries_.filePath("login-tries").toStdString();
  UseApp(std::make_unique<editor::TextApp>(profile_path_, tries));
  QTemporaryDir recovery;
  app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(recovery.path().toStdString()));
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    app_->Lock();
    ASSERT_TRUE(Until([&] {
      return app_->Locked() && app_->LoginWindow() != nullptr &&
             app_->LoginWindow()->View()->State() == editor::LoginState::kReady;
    }));
    editor::ClavView* view = app_->LoginWindow()->View();
    TypeWord(typing::word1, ImpostorRhythm());
    PressLogin();
    const std::string next = typing::NextPracticeWord(typing::word1);
    ASSERT_TRUE(Until([&] {
      return view->State() == editor::LoginState::kReady && view->AskedWord() == next;
    }));
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 1);
    view->CloseButton()->Click();
    ASSERT_TRUE(Until([] { return DocumentWindows().empty(); }));
  });
  EXPECT_EQ(editor::LoginThrottle(tries).RefusalsInARow(), 1);
}

// The server stopped (SIGSTOP) after the first or the second unsure typing: the next typing
// gets no acknowledgement, and the login it would have joined ends. It was counted as one
// refusal at its first unsure typing; after four earlier refusals it completed the count, and
// the lock-out begins as the login ends.
struct StoppedServer {
  int unsure_typings;
  int earlier_refusals;
};

class StoppedServerTest : public StepUpLockOutTest, public ::testing::WithParamInterface<StoppedServer> {};

TEST_P(StoppedServerTest, TheLoginLeftCountsOneRefusal) {
  ASSERT_NO_FATAL_FAILURE(UnsureProfile());
  const std::string tries = tries_.filePath("login-tries").toStdString();
  {
    editor::LoginThrottle earlierRun(tries);
    for (int i = 0; i < GetParam().earlier_refusals; ++i) earlierRun.Refused();
  }
  const bool completes = GetParam().earlier_refusals + 1 == editor::kMaxRefusalsInARow;
  const pid_t server = pid_t(Server()->Process().processId());
  UseApp(std::make_unique<editor::TextApp>(profile_path_, tries));
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    editor::ClavView* view = app_->LoginWindow()->View();
    std::string word = typing::word1;
    for (int typing = 1; typing <= GetParam().unsure_typings; ++typing) {
      TypeWord(word, ImpostorRhythm());
      PressLogin();
      word = typing::NextPracticeWord(word);
      ASSERT_TRUE(Until([&] {
        return view->State() == editor::LoginState::kReady && view->AskedWord() == word;
      }));
    }
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    TypeWord(word, ImpostorRhythm());
    PressLogin();
    std::vector<std::string> expected{editor::STR_NOT_ANSWERING};
    if (completes) expected.push_back(editor::STR_LOCKED_OUT);
    const bool shown = Until([&] { return alerts_.seen.size() >= expected.size(); });
    ::kill(server, SIGCONT);
    ASSERT_TRUE(shown);
    EXPECT_EQ(alerts_.Texts(), expected);
    EXPECT_FALSE(app_->Login().SteppingUp());
    EXPECT_TRUE(view->AskedWord().empty());
    EXPECT_EQ(view->State(), completes ? editor::LoginState::kLockedOut : editor::LoginState::kReady);
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), completes ? 0 : GetParam().earlier_refusals + 1);
    // The stopped server's late answer decides nothing.
    Drain();
    EXPECT_EQ(alerts_.Texts(), expected);
  });
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedServerTest,
                         ::testing::Values(StoppedServer{1, 0}, StoppedServer{2, 0}, StoppedServer{1, 4},
                                           StoppedServer{2, 4}),
                         [](const auto& info) {
                           return "AfterUnsureTyping" + std::to_string(info.param.unsure_typings) + "With" +
                                  std::to_string(info.param.earlier_refusals) + "EarlierRefusals";
                         });

}  // namespace
}  // namespace editor_test

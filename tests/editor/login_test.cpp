// The login window against the real server: what one typed word sends, which words are
// refused, a stopped server, and a store without the trainer's network.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>

#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor_fixture.h"
#include "platform/core/bus_name.h"
#include "platform/gui/test_keys.h"
#include "platform/core/query.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "typing/recognition_choice.h"

namespace editor_test {
namespace {

using platform::Message;

// The "YouSend" values of an answer: the inputs the network was run on.
std::vector<double> InputsUsed(const Message& answer) {
  std::vector<double> values;
  double value = 0;
  for (int32_t i = 0; answer.FindDouble(protocol::FIELD_YOU_SEND, i, &value) == platform::B_OK; ++i)
    values.push_back(value);
  return values;
}

using LoginTest = EditorOnBus;

TEST_F(LoginTest, RiverbendTypedCleanlySendsOneRequestOfSeventeenValuesForTheTrainersNetwork) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    const KeyTimes times = TimesOf(UserRhythm(), clock_ms_);
    TypeWord("riverbend", UserRhythm());
    PressLogin();
    // The answer reaches this program (the receiver) from the trainer's generation-0 network.
    ASSERT_TRUE(Until([this] { return !Answers().empty(); }));
    Drain();
    ASSERT_EQ(Answers().size(), 1u);
    int32_t inputs = 0;
    ASSERT_EQ(Answers()[0].FindInt32(protocol::FIELD_INPUT_NEURONS, &inputs), platform::B_OK);
    EXPECT_EQ(inputs, 17);
    const std::vector<double> used = InputsUsed(Answers()[0]);
    ASSERT_EQ(used.size(), 17u);
    EXPECT_EQ(used[2], double(int32_t((times.down[1] - times.up[0]) * 1000)) / 100000.0);
    EXPECT_TRUE(alerts_.seen.empty()) << alerts_.Texts().front();
  });
}

TEST_F(LoginTest, ABackspaceCorrectionRestartsTheWordAndStillSendsSeventeenValues) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    TypeWord("pinx", UserRhythm());
    auto* field = app_->LoginWindow()->View()->WordField();
    platform::gui::test::SendKeyDown(field, Qt::Key_Backspace, QString(), clock_ms_);
    platform::gui::test::SendKeyUp(field, Qt::Key_Backspace, QString(), clock_ms_ + 60);
    clock_ms_ += 1000;
    Drain();
    EXPECT_EQ(field->Text(), "");
    TypeWord("pinecrest", UserRhythm());
    PressLogin();
    ASSERT_TRUE(Until([this] { return !Answers().empty(); }));
    EXPECT_EQ(InputsUsed(Answers()[0]).size(), 17u);
    EXPECT_TRUE(alerts_.seen.empty());
  });
}

// A word that is refused before anything is sent: the alert, then an empty field, a usable
// login and an empty capture.
struct RefusedWord {
  const char* name;
  std::function<void(EditorOnBus*, platform::gui::View* field, quint64 start)> type;
  const char* alert;
};

class RefusedWordTest : public EditorOnBus, public ::testing::WithParamInterface<RefusedWord> {
 public:
  void Type(platform::gui::View* field) { GetParam().type(this, field, clock_ms_); }
};

TEST_P(RefusedWordTest, IsRefusedWithItsAlertAndTheLoginStaysUsable) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    editor::ClavView* view = app_->LoginWindow()->View();
    Type(view->WordField());
    Drain();
    PressLogin();
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text, GetParam().alert);
    EXPECT_EQ(alerts_.seen.front().title, editor::STR_ALERT_TITLE);
    EXPECT_EQ(view->WordField()->Text(), "");
    EXPECT_TRUE(view->WordField()->IsEnabled());
    EXPECT_FALSE(view->LoginButton()->IsEnabled());
    EXPECT_EQ(view->Capture().a, 0);
    EXPECT_EQ(view->State(), editor::LoginState::kReady);
  });
}

void TypeLetters(platform::gui::View* field, const std::string& word, quint64 start) {
  const KeyTimes times = TimesOf(UserRhythm(), start);
  for (size_t k = 0; k < word.size(); ++k)
    platform::gui::test::TypeKey(field, QChar(word[k]), times.down[k], times.up[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Words, RefusedWordTest,
    ::testing::Values(
        RefusedWord{"CapitalLetter",
                    [](EditorOnBus*, platform::gui::View* field, quint64 start) {
                      TypeLetters(field, "Riverbend", start);
                    },
                    editor::STR_WRONG_WORD},
        // Shift held until it repeats: the word reads right, with more than nine presses.
        RefusedWord{"KeyRepeat",
                    [](EditorOnBus*, platform::gui::View* field, quint64 start) {
                      using platform::gui::test::SendKeyDown;
                      SendKeyDown(field, Qt::Key_Shift, QString(), start - 900);
                      SendKeyDown(field, Qt::Key_Shift, QString(), start - 400, true);
                      SendKeyDown(field, Qt::Key_Shift, QString(), start - 300, true);
                      platform::gui::test::SendKeyUp(field, Qt::Key_Shift, QString(), start - 250);
                      TypeLetters(field, "riverbend", start);
                    },
                    editor::STR_FORBIDDEN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginTest, WithTheServerGoneALoginStartsItAgainByItsName) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    ASSERT_TRUE(Server()->Stop());
    TypeWord("tangerine", UserRhythm());
    PressLogin();
    // The bus starts the server of its services folder; its own store holds no network of
    // the trainer, so it answers with its error, not with a failed send.
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_FALSE(platform::roster::GetAppList(protocol::COGITRON_SIG).empty());
    EXPECT_NE(alerts_.seen.front().text, editor::STR_INVALID_REPLY);
    EXPECT_NE(alerts_.seen.front().text, editor::LaunchKO);
    editor::ClavView* view = app_->LoginWindow()->View();
    ASSERT_TRUE(Until([view] { return view->State() == editor::LoginState::kReady; }));
    EXPECT_TRUE(view->WordField()->IsEnabled());
    EXPECT_TRUE(view->CloseButton()->IsEnabled());
    EXPECT_EQ(view->WordField()->Text(), "");
    // The server the bus started quits, so that the harness's server can own the name again.
    platform::Messenger(protocol::COGITRON_SIG).SendMessage(platform::B_QUIT_REQUESTED);
    ASSERT_TRUE(Until([] { return platform::roster::GetAppList(protocol::COGITRON_SIG).empty(); }));
  });
  ASSERT_TRUE(Server()->Start());
}

TEST_F(LoginTest, WhileALoginWaitsCloseStaysEnabled) {
  const pid_t server = pid_t(Server()->Process().processId());
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    TypeWord("tangerine", UserRhythm());
    PressLogin();
    editor::ClavView* view = app_->LoginWindow()->View();
    ASSERT_TRUE(Until([view] { return view->State() == editor::LoginState::kSending; }));
    EXPECT_TRUE(view->CloseButton()->IsEnabled());
    EXPECT_FALSE(view->WordField()->IsEnabled());
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text, editor::STR_NOT_ANSWERING);
    ::kill(server, SIGCONT);
  });
  ::kill(server, SIGCONT);
}

// A damaged profile: the login is judged by no recogniser, nothing is sent, and the alert says
// how to repair the profile; the refusal count is not touched.
TEST_F(LoginTest, WithADamagedProfileLoginSaysHowToRepairItAndSendsNothing) {
  QTemporaryDir home;
  const std::string profile = home.filePath("user.profile").toStdString();
  std::ofstream(profile) << "clavito-recognition-profile 2\nthreshold nan\n";
  const std::string tries = tries_.filePath("login-tries").toStdString();
  UseApp(std::make_unique<editor::TextApp>(profile, tries));
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    TypeWord("riverbend", UserRhythm());
    PressLogin();
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text, typing::kUnusableProfileText);
    Drain();
    EXPECT_TRUE(Answers().empty());
    editor::ClavView* view = app_->LoginWindow()->View();
    EXPECT_EQ(view->State(), editor::LoginState::kReady);
    EXPECT_TRUE(view->WordField()->IsEnabled());
  });
  EXPECT_FALSE(QFile::exists(QString::fromStdString(tries)));
}

// Without the trainer's network the editor shows the presence check's alert and quits,
// whichever button is pressed ("Yes" tries to start the trainer first).
class NoNetworkTest : public EditorOnBus, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NoNetworkTest, ThePresenceCheckAlertIsShownAndTheProgramQuits) {
  QTemporaryDir emptyStore;
  platform::SetQueryDirectory(emptyStore.path().toStdString());
  alerts_.answer = [](const platform::gui::AlertContent& alert) {
    return alert.text == editor::STR_TEST_PATTERN_FALSE ? GetParam() : 0;
  };
  bool quitByItself = false;
  RunApp([&] {
    quitByItself = Until([this] { return app_->LoginWindow() == nullptr; });
  });
  EXPECT_TRUE(quitByItself);
  ASSERT_FALSE(alerts_.seen.empty());
  EXPECT_EQ(alerts_.seen.front().text, editor::STR_TEST_PATTERN_FALSE);
  EXPECT_EQ(alerts_.seen.front().buttons, (std::vector<std::string>{"No", "Yes"}));
  // A trainer that did start is stopped again. It is waiting for the answer to its own
  // start-up question, with its messages held, so it is ended by a signal.
  if (!platform::roster::GetAppList(protocol::CLAVITO_SIG).empty()) {
    const auto busName = platform::BusNameForSignature(protocol::CLAVITO_SIG);
    ASSERT_TRUE(busName);
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(QString::fromStdString(*busName));
    ASSERT_TRUE(pid.isValid());
    ::kill(pid_t(pid.value()), SIGTERM);
    EXPECT_TRUE(Until([] { return platform::roster::GetAppList(protocol::CLAVITO_SIG).empty(); }));
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, NoNetworkTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "No" : "Yes"; });

}  // namespace
}  // namespace editor_test

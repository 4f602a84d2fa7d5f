// Ending the trainer in real windows: Ctrl+W in its main window ends it after a learning,
// while the Rhythm window shows, with status 0 and its bus name free, so that it starts again.
// On the way: Enter on the first start's question records (no network to test with yet), the
// test phase's steps are on screen, and the windows carry the WM_CLASS that the desktop
// entries name, so that docks match them to their entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <pwd.h>
#include <string>

#include "scenario_fixture.h"

namespace e2e {
namespace {

constexpr const char* kClavitoBusName = "io.halvane.signature.application_2Fx-vnd_2EHalvane_5FClavito";

// The StartupWMClass of a desktop entry we ship (its template in desktop/).
std::string StartupWmClass(const char* entry) {
  QFile file(QString(DESKTOP_SOURCE_DIR) + "/" + entry + ".desktop.in");
  if (!file.open(QIODevice::ReadOnly)) return "(no " + std::string(entry) + ")";
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith("StartupWMClass=")) return line.mid(15).trimmed().toStdString();
  return "(none in " + std::string(entry) + ")";
}

using Closing = Scenario;

TEST_F(Closing, CtrlWEndsTheTrainerWhileItsRhythmWindowShowsAndItStartsAgain) {
  Program* trainer = session_->Launch(CLAVITO_EXE);
  ASSERT_NE(trainer, nullptr);
  const Alert question = ExpectAlert(kTrainerQuestion);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(question.window));
  ASSERT_EQ(session_->Display().Focus(question.window), platform::B_OK);
  // Without a network, Enter is "Record typing styles": the next alert is the learning's.
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
  const WindowId main = FocusWindow(kTrainerTitle);
  ASSERT_NE(main, 0u);
  EXPECT_EQ(session_->Display().WmClass(main), StartupWmClass("io.halvane.Clavito"));
  WaitForControls(kTrainerTitle, [](const WindowControls& c) {
    const Control* launch = c.Find(kLaunchButton);
    return launch != nullptr && launch->label == "Launch Learning";
  });
  for (int round = 0; round < 3; ++round)
    for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, kUser));
  const WindowControls enrolled = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
    return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton);
  });
  ASSERT_TRUE(ClickAndWaitForTick(session_->Display(), enrolled, kImpostorBox));
  ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
  for (const Typist* impostor : {&kSlowImpostor, &kRollingImpostor})
    for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, *impostor));
  const WindowControls full =
      WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
  ASSERT_NO_FATAL_FAILURE(Click(full, kLaunchButton));
  const Alert learned = ExpectAlert(kLearned, kLearningWait);
  const QImage screenBefore = session_->Display().Capture();
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(learned, "Good !"));
  const WindowId rhythm = WaitForRhythmWindow(screenBefore);
  ASSERT_NE(rhythm, 0u);
  EXPECT_EQ(session_->Display().WmClass(rhythm), StartupWmClass("io.halvane.Clavito"));
  WaitForControls(kTrainerTitle, [](const WindowControls& c) {
    const Control* launch = c.Find(kLaunchButton);
    return launch != nullptr && launch->label == "Launch Test";
  });
  Shot("trainer-test-phase", main);

  // Ctrl+W in the main window, the Rhythm window still on screen: the trainer ends.
  ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "w"), platform::B_OK);
  const std::optional<int> status = trainer->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the trainer still runs after Ctrl+W";
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(WaitUntil([&] { return !session_->BusNameOwned(kClavitoBusName); }));

  // It starts again as itself (no "Clavito is already running"), and ends again.
  Program* again = session_->Launch(CLAVITO_EXE);
  ASSERT_NE(again, nullptr);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles"));
  ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "w"), platform::B_OK);
  const std::optional<int> second = again->WaitForExit();
  ASSERT_TRUE(second.has_value()) << "the second trainer still runs after Ctrl+W";
  EXPECT_EQ(*second, 0);

  // The editor's login window carries its entry's class too.
  ASSERT_NE(session_->Launch(SCRIBIO_EXE), nullptr);
  const WindowId login = FocusWindow(kLoginTitle);
  ASSERT_NE(login, 0u);
  EXPECT_EQ(session_->Display().WmClass(login), StartupWmClass("io.halvane.Scribio"));
}

// A damaged profile at the start, in real windows: the alert says so before the question,
// and the file is kept aside beside it.
TEST_F(Closing, ADamagedProfileIsSaidAndKeptAsideBeforeTheStartQuestion) {
  ASSERT_TRUE(QDir().mkpath(session_->Path("config/clavito")));
  ASSERT_TRUE(QDir().mkpath(session_->Path("data/clavito")));
  QFile settings(session_->Path("config/clavito/settings"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write("adaptive_recognition on\n");
  settings.close();
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const QString profile = session_->Path(QString("data/clavito/%1.profile").arg(user->pw_name));
  QFile damaged(profile);
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("clavito-recognition-profile 3\nsitting 4102444800 9\n");
  damaged.close();

  const QImage before = session_->Display().Capture();
  Program* trainer = session_->Launch(CLAVITO_EXE);
  ASSERT_NE(trainer, nullptr);
  const std::optional<Alert> said = session_->Alerts().Next();
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(said->text.rfind("Your recognition profile is damaged", 0), 0u) << said->Describe();
  ASSERT_TRUE(session_->Display().WaitUntilViewable(said->window));
  EXPECT_TRUE(session_->Display().WaitUntilDrawn(said->window, before));
  Shot("damaged-profile", said->window);
  EXPECT_TRUE(QFile::exists(profile + ".damaged"));
  EXPECT_FALSE(QFile::exists(profile));
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(*said, "OK"));
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles"));
  ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "w"), platform::B_OK);
  EXPECT_EQ(trainer->WaitForExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace e2e

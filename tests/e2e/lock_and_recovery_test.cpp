// Locking again and recovery in real windows: the screen saver's signal locks the editor
// (the document window goes, the login window comes with the locked line), an impostor is
// refused, the user gets the document back with its unsaved text; after a kill -9 the next
// login offers the unsaved text, and Recover brings it back. File > Lock (Ctrl+L) and a
// SIGTERM while locked keep the text as well.
#include <gtest/gtest.h>

#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <string>

#include "scenario_fixture.h"

namespace e2e {
namespace {

constexpr Typist kSyntheticUser{"synthetic user", 90, 120, 2};
// Near the impostors the synthetic user was learned against.
constexpr Typist kImpostor{"impostor", 200, 40, 5};
// The login window of a locked editor is taller by the line it shows.
constexpr int kLoginHeight = 200;
constexpr int kLockedLoginHeight = 244;

class LockAndRecovery : public Scenario {
 protected:
  void LearnSyntheticUser() {
    ASSERT_NE(session_->Launch(COGITRON_EXE), nullptr);
    ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
    Program* trainer = session_->Launch(TRAINER_STAND_IN_EXE);
    ASSERT_NE(trainer, nullptr);
    ASSERT_EQ(trainer->WaitForExit(), std::optional<int>(0)) << "the network was not learned";
  }
  QString RecoveryFolder() const { return session_->Path("home/.local/state/scribio/recovery"); }
  // The recovery files there now, each whole.
  std::vector<std::string> RecoveryFiles() const {
    std::vector<std::string> files;
    const QDir folder(RecoveryFolder());
    for (const QString& name : folder.entryList({"*.recovery"}, QDir::Files, QDir::Name)) {
      QFile file(folder.filePath(name));
      if (file.open(QIODevice::ReadOnly)) files.push_back(file.readAll().toStdString());
    }
    return files;
  }
  // Waits until the only recovery file holds `text` as its document.
  bool WaitForRecoveryOf(const std::string& text, std::chrono::milliseconds timeout = kWait) {
    return WaitUntil([&] {
      const std::vector<std::string> files = RecoveryFiles();
      return files.size() == 1 && files[0].size() >= text.size() &&
             files[0].compare(files[0].size() - text.size(), text.size(), text) == 0;
    }, timeout);
  }
  // The recovery alert for the document of the only recovery file, named `name`.
  std::string RecoveryAlertText(const std::string& name) const {
    const std::vector<std::string> files = RecoveryFiles();
    if (files.size() != 1) return "(" + std::to_string(files.size()) + " recovery files)";
    const QRegularExpressionMatch changed =
        QRegularExpression("\nchanged ([0-9]+)\n").match(QString::fromStdString(files[0]));
    return "\"" + name + "\" has changes that were not saved when Scribio ended.\nLast changed " +
           QDateTime::fromMSecsSinceEpoch(changed.captured(1).toLongLong())
               .toString("yyyy-MM-dd HH:mm:ss")
               .toStdString() +
           ".";
  }
  std::string Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
  }
  void ExpectLockedLogin() {
    const std::optional<WindowId> login = session_->Display().WaitForWindow(kLoginTitle);
    ASSERT_TRUE(login.has_value()) << "no login window after the lock";
    const std::optional<ScreenRect> frame = session_->Display().Geometry(*login);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->height, kLockedLoginHeight) << "the login window has no locked line";
    WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); });
  }
};

TEST_F(LockAndRecovery, TheScreenSaverLocksAndAKilledEditorsTextIsRecovered) {
  ASSERT_NO_FATAL_FAILURE(LearnSyntheticUser());
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  const WindowId document = FocusWindow(kFirstDocumentTitle);
  ASSERT_NE(document, 0u);
  ASSERT_EQ(session_->Keys().Type("unsaved words"), platform::B_OK);
  const std::optional<ScreenRect> before = session_->Display().Geometry(document);
  Shot("unsaved-document", document);

  // The session's screen saver becomes active.
  Program* saver = session_->Launch(FAKE_BUS_SIGNAL_EXE,
                                    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                     "org.freedesktop.ScreenSaver", "ActiveChanged", "true"});
  ASSERT_NE(saver, nullptr);
  ASSERT_EQ(saver->WaitForExit(), std::optional<int>(0));
  ASSERT_TRUE(session_->Display().WaitUntilGone(document)) << "the document stayed on screen";
  ASSERT_NO_FATAL_FAILURE(ExpectLockedLogin());
  EXPECT_FALSE(session_->Display().FindWindow(kFirstDocumentTitle).has_value());
  EXPECT_TRUE(WaitForRecoveryOf("unsaved words")) << "the lock wrote no recovery file";
  Shot("locked");

  // An impostor's typing is refused; the document stays hidden.
  ASSERT_NO_FATAL_FAILURE(LogIn("tangerine", kImpostor));
  const Alert denied = ExpectAlert(kDenied);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(denied.window));
  Shot("locked-impostor-refused");
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(denied, "OK !"));
  EXPECT_FALSE(session_->Display().FindWindow(kFirstDocumentTitle).has_value());

  // The user's typing: the document is back where it was, with its unsaved text.
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  ASSERT_TRUE(session_->Display().WaitUntilViewable(document)) << "the document did not come back";
  EXPECT_FALSE(session_->Display().FindWindow(kLoginTitle).has_value());
  const std::optional<ScreenRect> after = session_->Display().Geometry(document);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->x, before->x);
  EXPECT_EQ(after->y, before->y);
  EXPECT_EQ(after->width, before->width);
  EXPECT_EQ(after->height, before->height);
  Shot("unlocked-document", document);
  // The text goes on where the cursor was; the recovery file follows within 30 s.
  ASSERT_EQ(session_->Display().Focus(document), platform::B_OK);
  ASSERT_EQ(session_->Keys().Type(" more"), platform::B_OK);
  ASSERT_TRUE(WaitForRecoveryOf("unsaved words more", 45s)) << "no recovery file within 30 s";

  ASSERT_EQ(::kill(pid_t(editor->Pid()), SIGKILL), 0);
  EXPECT_EQ(editor->WaitForExit(), std::nullopt);

  // Started again: the login, then the alert of the text the killed editor had.
  editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  const std::optional<WindowId> login = session_->Display().WaitForWindow(kLoginTitle);
  ASSERT_TRUE(login.has_value());
  const std::optional<ScreenRect> loginFrame = session_->Display().Geometry(*login);
  ASSERT_TRUE(loginFrame.has_value());
  EXPECT_EQ(loginFrame->height, kLoginHeight) << "the first login shows the locked line";
  const std::string offer = RecoveryAlertText("Untitled 1");
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  const Alert recover = ExpectAlert(offer);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(recover.window));
  Shot("recovery-offered", recover.window);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(recover, "Recover"));
  const WindowId recovered = FocusWindow("Untitled 2");
  ASSERT_NE(recovered, 0u);
  Shot("recovered-document", recovered);
  // Saving it shows the text is there.
  const QString saved = session_->Path("home/recovered.txt");
  ASSERT_NO_FATAL_FAILURE(ThroughFileDialog(recovered, 4, "Save As", saved.toStdString(), "save-recovered"));
  ASSERT_TRUE(WaitUntil([&] { return Read(saved) == "unsaved words more"; })) << Read(saved);
  EXPECT_TRUE(WaitUntil([&] { return RecoveryFiles().empty(); })) << "a saved document kept its recovery file";
  ASSERT_NE(FocusWindow("recovered.txt"), 0u);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "q"), platform::B_OK);
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
}

TEST_F(LockAndRecovery, FileLockThenSigtermKeepsTheTextAndDiscardRemovesIt) {
  ASSERT_NO_FATAL_FAILURE(LearnSyntheticUser());
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  const WindowId document = FocusWindow(kFirstDocumentTitle);
  ASSERT_NE(document, 0u);
  ASSERT_EQ(session_->Keys().Type("kept through a signal"), platform::B_OK);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "l"), platform::B_OK);  // File > Lock
  ASSERT_TRUE(session_->Display().WaitUntilGone(document));
  ASSERT_NO_FATAL_FAILURE(ExpectLockedLogin());
  ASSERT_EQ(::kill(pid_t(editor->Pid()), SIGTERM), 0);
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
  EXPECT_TRUE(session_->Alerts().All().empty());
  ASSERT_TRUE(WaitForRecoveryOf("kept through a signal"));

  editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  const std::string offer = RecoveryAlertText("Untitled 1");
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(offer), "Discard"));
  ASSERT_NE(FocusWindow(kFirstDocumentTitle), 0u);
  EXPECT_TRUE(RecoveryFiles().empty()) << "Discard kept the recovery file";
  EXPECT_FALSE(session_->Display().FindWindow("Untitled 2").has_value());
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "q"), platform::B_OK);
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace e2e

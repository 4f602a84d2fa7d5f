// Documents and the count of tries in real windows: files handed to scribio (its command line,
// a second `scribio FILE` while the login window is open) open after the granted login; a
// save over a file that another program changed meanwhile asks first; and a `login-tries`
// that cannot keep the count locks out every start, saying which file to remove.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>

#include "scenario_fixture.h"

namespace e2e {
namespace {

constexpr Typist kSyntheticUser{"synthetic user", 90, 120, 2};

class HandedDocuments : public Scenario {
 protected:
  // A network learned by the trainer stand-in through a running server.
  void LearnSyntheticUser() {
    ASSERT_NE(session_->Launch(COGITRON_EXE), nullptr);
    ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
    Program* trainer = session_->Launch(TRAINER_STAND_IN_EXE);
    ASSERT_NE(trainer, nullptr);
    ASSERT_EQ(trainer->WaitForExit(), std::optional<int>(0)) << "the network was not learned";
  }
  void Write(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
  }
  std::string Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "(no file)";
  }
};

TEST_F(HandedDocuments, OpenAfterTheLoginAndASaveOverAChangedFileAsks) {
  const QString notes = session_->Path("home/notes.txt");
  const QString todo = session_->Path("home/todo.txt");
  ASSERT_NO_FATAL_FAILURE(Write(notes, "notes\n"));
  ASSERT_NO_FATAL_FAILURE(Write(todo, "todo\n"));
  ASSERT_NO_FATAL_FAILURE(LearnSyntheticUser());

  Program* editor = session_->Launch(SCRIBIO_EXE, {notes});
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(FocusWindow(kLoginTitle), 0u);
  // A second `scribio FILE` while the login window is open hands its file to this one.
  Program* second = session_->Launch(SCRIBIO_EXE, {todo});
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->WaitForExit(), std::optional<int>(0));
  EXPECT_TRUE(session_->Alerts().All().empty()) << "the second scribio said something";
  EXPECT_FALSE(session_->Display().FindWindow("notes.txt").has_value()) << "a document opened before the login";

  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  ASSERT_NE(FocusWindow(kFirstDocumentTitle), 0u);
  ASSERT_TRUE(session_->Display().WaitForWindow("todo.txt").has_value());
  const WindowId document = FocusWindow("notes.txt");
  ASSERT_NE(document, 0u);

  // Another program changes notes.txt; the user edits it and saves it over its own path.
  ASSERT_NO_FATAL_FAILURE(Write(notes, "notes\nchanged by another program\n"));
  ASSERT_EQ(session_->Keys().Press("End"), platform::B_OK);
  ASSERT_EQ(session_->Keys().Type("mine"), platform::B_OK);
  const std::optional<ScreenRect> frame = session_->Display().Geometry(document);
  ASSERT_TRUE(frame.has_value());
  session_->Display().Click(frame->x + 16, frame->y + 10);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(session_->Keys().Press("Down"), platform::B_OK);
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  const std::optional<WindowId> dialog = session_->Display().WaitForWindow("Save As");
  ASSERT_TRUE(dialog.has_value());
  ASSERT_EQ(session_->Display().Focus(*dialog), platform::B_OK);
  ASSERT_EQ(session_->Keys().Type(notes.toStdString()), platform::B_OK);
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  // The file dialog's own question: replace the file that exists.
  ASSERT_EQ(session_->Keys().PressWith("Alt_L", "y"), platform::B_OK);
  const Alert changed = ExpectAlert(
      "\"notes.txt\" was changed by another program\nsince you opened or saved it.\n"
      "Saving now replaces that change.");
  ASSERT_TRUE(session_->Display().WaitUntilViewable(changed.window));
  ShotOfWindows("save-over-a-changed-file", {document, changed.window});
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(changed, "Cancel"));
  EXPECT_EQ(Read(notes), "notes\nchanged by another program\n");
  ASSERT_EQ(session_->Display().Focus(document), platform::B_OK);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "q"), platform::B_OK);
  // Unsaved changes: the editor asks before it quits; "Don't Save".
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert("Save the changes to \"notes.txt\" before closing?"), "Don't Save"));
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
}

TEST_F(HandedDocuments, ATriesFileThatCannotKeepTheCountLocksOutEveryStart) {
  const QString tries = session_->Environment().value("XDG_DATA_HOME") + "/clavito/login-tries";
  ASSERT_TRUE(QDir().mkpath(tries));
  ASSERT_NO_FATAL_FAILURE(LearnSyntheticUser());
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Program* editor = session_->Launch(SCRIBIO_EXE);
    ASSERT_NE(editor, nullptr);
    const Alert locked = ExpectAlert("The count of refused logins cannot be kept in\n" + tries.toStdString() +
                                     "\nRemove it, then start Scribio again.\nUntil then every start waits 30 seconds.");
    ASSERT_TRUE(session_->Display().WaitUntilViewable(locked.window));
    if (start == 1) {
      const std::optional<WindowId> login = session_->Display().FindWindow(kLoginTitle);
      ASSERT_TRUE(login.has_value());
      ShotOfWindows("tries-cannot-be-kept", {*login, locked.window});
    }
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(locked, "OK"));
    const WindowControls login = WaitForControls(kLoginTitle, [](const WindowControls& c) {
      return !c.Enabled(kWordField) && c.Enabled(kLaunchButton);
    });
    ASSERT_NO_FATAL_FAILURE(Click(login, kLaunchButton));  // "Close"
    EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
  }
}

}  // namespace
}  // namespace e2e

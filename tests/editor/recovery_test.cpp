// Recovery files in the running editor: a change starts the 30 s timer once, saving and
// closing without saving remove the file, "Close" of the locked login and the end signals
// write every file before the editor ends, the session's end writes them, a full recovery
// disk says so and keeps the document open, and the next granted login offers what an
// earlier run left (Recover / Discard), setting damage aside.
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "editor/document_file.h"
#include "lock_fixture.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition_choice.h"

namespace editor_test {
namespace {

using platform::Message;
using RecoveryTest = LockingEditor;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RecoveryTest, AChangeStartsTheTimerOnceAndSavingOrDiscardingRemovesTheFile) {
  QTemporaryDir dir;
  const std::string saved = dir.filePath("saved.txt").toStdString();
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    EXPECT_FALSE(window->RecoveryDue());
    TypeInto(window, "a");
    EXPECT_TRUE(window->RecoveryDue());
    EXPECT_TRUE(Leftovers().empty());
    window->PostMessage(editor::MSG_RECOVERY_DUE);  // as the timer does after 30 s
    ASSERT_TRUE(Until([&] { return !window->RecoveryDue(); }));
    TypeInto(window, "b");
    ASSERT_EQ(Leftovers().size(), 1u);
    EXPECT_EQ(Leftovers()[0].document->bytes, "a");
    EXPECT_TRUE(window->RecoveryDue()) << "the next change starts the timer again";

    panel_choices_ = {saved};
    window->PostMessage(editor::MENU_SAVE_AS);
    ASSERT_TRUE(Until([&] { return window->Title() == "saved.txt"; }));
    EXPECT_TRUE(Leftovers().empty()) << "saving left the recovery file";

    TypeInto(window, "c");
    ASSERT_TRUE(app_->SessionEnding());  // the session manager's end-of-session request
    ASSERT_EQ(Leftovers().size(), 1u);
    EXPECT_EQ(Leftovers()[0].document->bytes, "abc");
    EXPECT_EQ(Leftovers()[0].document->path, saved);
    alerts_.answer = [](const platform::gui::AlertContent&) { return 1; };  // "Don't Save"
    window->PostMessage(editor::MENU_CLOSE);
    ASSERT_TRUE(Until([] { return DocumentWindows().empty(); }));
    EXPECT_TRUE(Leftovers().empty()) << "closing without saving left the recovery file";
  });
}

TEST_F(RecoveryTest, CloseOfTheLockedLoginEndsTheEditorOnceTheFilesAreWritten) {
  const int ended = RunApp([&] {
    ASSERT_TRUE(LogIn());
    TypeInto(DocumentWindows().front(), "kept");
    app_->Lock();
    ASSERT_TRUE(LockedLoginReady());
    app_->LoginWindow()->View()->CloseButton()->Click();
    ASSERT_TRUE(Until([] { return DocumentWindows().empty(); }));
  });
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(alerts_.seen.empty()) << alerts_.Texts().front();
  ASSERT_EQ(Leftovers().size(), 1u);
  EXPECT_EQ(Leftovers()[0].document->bytes, "kept");
}

TEST_F(RecoveryTest, EndSignalsWriteTheFilesAndEndTheEditor) {
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "SIGTERM while locked" : "SIGHUP");
    QTemporaryDir folder;
    UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(),
                                             tries_.filePath("login-tries").toStdString()));
    const std::string path = folder.path().toStdString();
    app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(path));
    std::vector<std::string> logged;
    app_->SetLog([&logged](const std::string& line) { logged.push_back(line); });
    RunApp([&] {
      ASSERT_TRUE(LogIn());
      TypeInto(DocumentWindows().front(), "signalled");
      if (locked) {
        app_->Lock();
        ASSERT_TRUE(LockedLoginReady());
      }
      // Before the signal no file exists unless the lock wrote it.
      EXPECT_EQ(editor::RecoveryFolder(path).Leftovers().size(), locked ? 1u : 0u);
      ::raise(locked ? SIGTERM : SIGHUP);
      ASSERT_TRUE(Until([] { return DocumentWindows().empty(); }));
    });
    EXPECT_TRUE(alerts_.seen.empty());
    // The application's log, not its standard error, is told why it ends.
    EXPECT_EQ(logged, std::vector<std::string>{"ending on signal " +
                                               std::to_string(locked ? SIGTERM : SIGHUP) +
                                               "; unsaved documents are kept for the next start"});
    const auto leftovers = editor::RecoveryFolder(path).Leftovers();
    ASSERT_EQ(leftovers.size(), 1u);
    EXPECT_EQ(leftovers[0].document->bytes, "signalled");
  }
}

// No window may ask anything once a signal ends the editor: a recovery file that cannot be
// written then is a line of the application's log.
TEST_F(RecoveryTest, AnEndSignalOnAFullRecoveryDiskLogsWhatCouldNotBeKept) {
  app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(
      Folder(), [](const std::string& path, const std::string&) {
        return recognition::FailWithErrno(ENOSPC, "Cannot write " + path);
      }));
  std::vector<std::string> logged;
  app_->SetLog([&logged](const std::string& line) { logged.push_back(line); });
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    TypeInto(DocumentWindows().front(), "lost");
    ::raise(SIGTERM);
    ASSERT_TRUE(Until([] { return DocumentWindows().empty(); }));
  });
  EXPECT_TRUE(alerts_.seen.empty());
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].rfind("ending on signal ", 0), 0u) << logged[0];
  EXPECT_EQ(logged[1].rfind("Cannot write ", 0), 0u) << logged[1];
  EXPECT_NE(logged[1].find(std::strerror(ENOSPC)), std::string::npos) << logged[1];
}

TEST_F(RecoveryTest, AFullRecoveryDiskSaysSoAndTheDocumentStaysOpen) {
  app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(
      Folder(), [](const std::string& path, const std::string&) {
        return recognition::FailWithErrno(ENOSPC, "Cannot write " + path);
      }));
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    TypeInto(window, "words");
    window->PostMessage(editor::MSG_RECOVERY_DUE);
    ASSERT_TRUE(Until([&] { return !alerts_.seen.empty(); }));
    const std::string& text = alerts_.seen.front().text;
    EXPECT_EQ(text.rfind("Could not keep a recovery copy of \"Untitled 1\":\n", 0), 0u) << text;
    EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
    EXPECT_NE(text.find("The document is still open. Save it to keep your changes."), std::string::npos);
    EXPECT_EQ(DocumentWindows().size(), 1u);
    EXPECT_EQ(window->TextView()->Text(), "words");
    EXPECT_TRUE(window->Unsaved());

    // Locked, "Close" keeps the editor open: nothing could keep the changes. A failed write
    // while locked says nothing until the document shows again.
    app_->Lock();
    ASSERT_TRUE(LockedLoginReady());
    alerts_.seen.clear();
    window->PostMessage(editor::MSG_RECOVERY_DUE);
    ASSERT_TRUE(Until([&] { return !window->RecoveryDue(); }));
    Drain();
    EXPECT_TRUE(alerts_.seen.empty());
    app_->LoginWindow()->View()->CloseButton()->Click();
    ASSERT_TRUE(Until([&] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text.rfind("Scribio cannot end yet", 0), 0u);
    Drain();
    EXPECT_EQ(DocumentWindows().size(), 1u);
    EXPECT_TRUE(app_->Locked());

    // Shown again, the document tries once more and says what failed.
    alerts_.seen.clear();
    ASSERT_TRUE(Unlock());
    ASSERT_TRUE(Until([&] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front().text.rfind("Could not keep a recovery copy of \"Untitled 1\"", 0), 0u);
  });
}

TEST_F(RecoveryTest, TheNextLoginOffersWhatWasLeftAndSetsDamageAside) {
  QTemporaryDir dir;
  const std::string notes = dir.filePath("notes.txt").toStdString();
  const std::string changed = dir.filePath("changed.txt").toStdString();
  for (const std::string& path : {notes, changed}) std::ofstream(path) << "on disk";
  editor::RecoveryFolder earlier(Folder());
  const auto leave = [&](const std::string& path, const std::string& bytes) {
    editor::RecoveredDocument document;
    document.path = path;
    document.title = platform::EntryRef::FromPath(path).name;
    document.changed_ms = 1767225600000;
    document.on_disk = editor::VersionOnDisk(path, "on disk");
    document.bytes = bytes;
    ASSERT_TRUE(earlier.Write(earlier.NewName(), document).ok());
  };
  leave(notes, "recovered notes");
  leave(changed, "recovered change");
  const std::string discarded = earlier.NewName();
  ASSERT_TRUE(earlier.Write(discarded, editor::RecoveredDocument{"", "Untitled 4", 5, {}, "gone"}).ok());
  { std::ofstream(earlier.PathOf("damaged.recovery")) << "scribio recovery 1\npath -\n"; }
  // changed.txt changes on disk after the earlier run last read it.
  std::ofstream(changed) << "changed by another program";

  alerts_.answer = [](const platform::gui::AlertContent& alert) {
    return alert.text.find("Untitled 4") != std::string::npos ? 0 : 1;  // Discard : Recover
  };
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(Until([] { return DocumentWindows().size() == 3 && DocumentWindows()[2]->IsPlaced(); }));
    const std::vector<std::string> texts = alerts_.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].rfind("\"notes.txt\" has changes that were not saved when Scribio ended.\nLast changed ", 0), 0u) << texts[1];
    EXPECT_EQ(texts[0], "\"notes.txt\" has changes that were not saved when Scribio ended.\nLast changed " +
                            QDateTime::fromMSecsSinceEpoch(1767225600000).toString("yyyy-MM-dd HH:mm:ss").toStdString() + ".");
    EXPECT_EQ(texts[1].rfind("\"changed.txt\"", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind("\"Untitled 4\"", 0), 0u) << texts[2];
    EXPECT_EQ(alerts_.seen[1].buttons, (std::vector<std::string>{"Discard", "Recover"}));
    EXPECT_EQ(texts[3].rfind("A recovery file is damaged and was not opened:\n" + earlier.PathOf("damaged.recovery"), 0), 0u) << texts[3];
    EXPECT_TRUE(QFile::exists(QString::fromStdString(earlier.PathOf("damaged.recovery.damaged"))));

    editor::TextWindow* recovered = DocumentWindows()[1];
    EXPECT_EQ(recovered->Title(), "notes.txt");
    EXPECT_EQ(recovered->TextView()->Text(), "recovered notes");
    EXPECT_TRUE(recovered->SaveEnabled());
    EXPECT_TRUE(recovered->Unsaved());
    // What the earlier run left is gone; each recovered document has a file of its own.
    const auto leftovers = Leftovers();
    ASSERT_EQ(leftovers.size(), 2u);
    std::vector<std::string> kept;
    for (const auto& leftover : leftovers) kept.push_back(leftover.document->bytes);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"recovered change", "recovered notes"}));
    alerts_.seen.clear();
    EXPECT_GT(recovered->Save(nullptr), 0);
    EXPECT_EQ(ReadFile(notes), "recovered notes");
    EXPECT_TRUE(alerts_.seen.empty());

    // Saving over a file changed since asks first; Cancel keeps the other program's change.
    alerts_.answer = [](const platform::gui::AlertContent&) { return 0; };
    editor::TextWindow* over_changed = DocumentWindows()[2];
    EXPECT_EQ(over_changed->Save(nullptr), platform::B_NOT_ALLOWED);
    ASSERT_EQ(alerts_.seen.size(), 1u);
    EXPECT_EQ(alerts_.seen[0].text.rfind("\"changed.txt\" was changed by another program", 0), 0u);
    EXPECT_EQ(ReadFile(changed), "changed by another program");
    EXPECT_EQ(Leftovers().size(), 1u);
  });
}

}  // namespace
}  // namespace editor_test

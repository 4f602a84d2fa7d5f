// Locking again: File > Lock, the screen saver, logind and idle time conceal every document
// window behind the login window with the locked notice; refusals count as at the first
// login, documents handed over meanwhile wait, and the user's grant shows every window as it
// was. Nothing locks before the first grant.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lock_fixture.h"
#include "platform/core/entry_ref.h"
#include "editor/editor_settings.h"
#include "typing/recognition_choice.h"

namespace editor_test {
namespace {

using platform::Message;
using LockTest = LockingEditor;

// Follows one document through a lock, a refused login and a granted one. The same window pointer
// is used throughout, so the test also relies on the lock hiding the window and not destroying it.
TEST_F(LockTest, FileLockHidesTheDocumentsAndTheUsersLoginShowsThemAsTheyWere) {
  QTemporaryDir dir;
  const std::string handed = dir.filePath("handed.txt").toStdString();
  { std::ofstream(handed) << "handed"; }
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    TypeInto(window, "unsaved words");
    QTextCursor cursor = EditOf(window)->textCursor();
    cursor.setPosition(2);
    // Keeping the anchor at 2 while the position moves to 8 selects "saved " in "unsaved words".
    // Anchor and position are checked separately later, so a selection restored in the reverse
    // direction would fail.
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    EditOf(window)->setTextCursor(cursor);
    const platform::Rect frame = window->Frame();

    // The message is only posted here; the wait below runs the events that carry it out.
    window->PostMessage(editor::MENU_LOCK);
    ASSERT_TRUE(LockedLoginReady());
    EXPECT_TRUE(window->IsHidden());
    EXPECT_EQ(app_->LoginWindow()->Notice()->Text(), editor::STR_LOCKED_NOTICE);
    // The lock wrote the unsaved text at once.
    const auto leftovers = Leftovers();
    ASSERT_EQ(leftovers.size(), 1u);
    ASSERT_TRUE(leftovers[0].document.ok());
    EXPECT_EQ(leftovers[0].document->bytes, "unsaved words");

    // A document handed over while locked waits; an impostor is refused and counted.
    Message refs(platform::B_REFS_RECEIVED);
    refs.AddRef("refs", platform::EntryRef::FromPath(handed));
    app_->PostMessage(refs);
    // Both the word and the rhythm differ from the user's. The alert is the sign that the answer
    // has arrived, so the checks on the refusal wait for it.
    TypeWord("tangerine", ImpostorRhythm());
    PressLogin();
    ASSERT_TRUE(Until([&] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.Texts(), std::vector<std::string>{editor::STR_ACCESS_DENIED});
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 1);
    EXPECT_TRUE(app_->Locked());
    EXPECT_TRUE(window->IsHidden());
    // Still one window: the reference posted before the refused login has not been opened.
    EXPECT_EQ(DocumentWindows().size(), 1u);

    ASSERT_TRUE(Unlock());
    // Unlock waits for the login window to go, not for the documents to show, so that needs a wait
    // of its own.
    ASSERT_TRUE(Until([&] { return !window->IsHidden(); }));
    EXPECT_EQ(window->TextView()->Text(), "unsaved words");
    EXPECT_TRUE(window->Unsaved());
    EXPECT_EQ(EditOf(window)->textCursor().anchor(), 2);
    EXPECT_EQ(EditOf(window)->textCursor().position(), 8);
    EXPECT_EQ(window->Frame().left, frame.left);
    EXPECT_EQ(window->Frame().top, frame.top);
    EXPECT_EQ(window->Frame().Width(), frame.Width());
    EXPECT_EQ(window->Frame().Height(), frame.Height());
    // Windows are listed in the order they were made, so the handed document is the second one.
    // The size test guards the index.
    ASSERT_TRUE(Until([] { return DocumentWindows().size() == 2 && DocumentWindows()[1]->IsPlaced(); }));
    EXPECT_EQ(DocumentWindows()[1]->Title(), "handed.txt");
    // The grant sets the count of refusals in a row back from 1 to 0.
    EXPECT_EQ(app_->Login().Throttle().RefusalsInARow(), 0);
  });
}

// Sends both a direct lock request and a screen saver signal while the first login is still open,
// then logs in to show that neither disturbed it.
TEST_F(LockTest, NothingLocksBeforeTheFirstGrant) {
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    app_->PostMessage(editor::MSG_LOCK_NOW);
    ASSERT_TRUE(Emit({"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                      "org.freedesktop.ScreenSaver", "ActiveChanged", "true"}));
    // Emit has drained the event queue by now, so the posted lock request has had its chance to
    // act as well. A null notice tells the first login window from that of a locked editor.
    EXPECT_FALSE(app_->Locked());
    EXPECT_EQ(app_->LoginWindow()->Notice(), nullptr);
    ASSERT_TRUE(LogIn());
  });
}

// The rows vary the sender, the path and the argument. A sender of "-" claims no bus name, so its
// otherwise correct signal must be ignored.
TEST_F(LockTest, TheScreenSaverLocksWhenItsOwnerSaysItIsActive) {
  const struct {
    const char* what;
    QStringList signal;
    bool locks;
  } table[] = {
      {"inactive", {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                    "org.freedesktop.ScreenSaver", "ActiveChanged", "false"}, false},
      {"not the name's owner", {"-", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                "ActiveChanged", "true"}, false},
      {"freedesktop", {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                       "org.freedesktop.ScreenSaver", "ActiveChanged", "true"}, true},
      {"freedesktop, short path", {"org.freedesktop.ScreenSaver", "/ScreenSaver",
                                   "org.freedesktop.ScreenSaver", "ActiveChanged", "true"}, true},
      {"gnome", {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
                 "ActiveChanged", "true"}, true},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.what);
    // Each row needs a fresh application, since the one before has ended its run and may be
    // locked. The recovery folder was set on the old application, so it is set again.
    UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(),
                                             tries_.filePath("login-tries").toStdString()));
    app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(Folder()));
    RunApp([&] {
      ASSERT_TRUE(LogIn());
      ASSERT_TRUE(Emit(row.signal));
      if (row.locks) {
        ASSERT_TRUE(LockedLoginReady());
        EXPECT_TRUE(DocumentWindows().front()->IsHidden());
      } else {
        // No wait is needed to show that nothing happened: Emit returns only after the signal was
        // delivered and its events were run.
        EXPECT_FALSE(app_->Locked());
        EXPECT_FALSE(DocumentWindows().front()->IsHidden());
      }
    });
  }
}

TEST_F(LockTest, LogindLocksTheEditorsOwnSessionOnly) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_NE(session, nullptr);
  // The tests' private bus stands in for the system bus; the fake owns logind's name there.
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", session, 1);
  ::setenv("XDG_SESSION_ID", "7", 1);
  // The application from SetUp was made before the two variables were set, so a new one is made
  // that sees them from its construction on.
  UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(),
                                           tries_.filePath("login-tries").toStdString()));
  app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(Folder()));
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    ASSERT_NE(app_->LockWatch(), nullptr);
    EXPECT_TRUE(app_->LockWatch()->WatchesLogind());
    // Logind writes a leading digit in an object path as an underscore and its hexadecimal
    // character code: _38 is session 8 and _37 is session 7, the one named in XDG_SESSION_ID.
    ASSERT_TRUE(Emit({"org.freedesktop.login1", "/org/freedesktop/login1/session/_38",
                      "org.freedesktop.login1.Session", "Lock"}));
    EXPECT_FALSE(app_->Locked()) << "another session's lock locked the editor";
    ASSERT_TRUE(Emit({"org.freedesktop.login1", "/org/freedesktop/login1/session/_37",
                      "org.freedesktop.login1.Session", "Lock"}));
    EXPECT_TRUE(LockedLoginReady());
  });
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ::unsetenv("XDG_SESSION_ID");
}

// The address leads to no socket, so logind cannot be watched. The user sees no alert about it,
// and the screen saver on the session bus still locks the editor.
TEST_F(LockTest, NoSystemBusIsNoError) {
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", 1);
  ::setenv("XDG_SESSION_ID", "7", 1);
  UseApp(std::make_unique<editor::TextApp>(typing::CurrentProfilePath(),
                                           tries_.filePath("login-tries").toStdString()));
  app_->UseRecoveryFolder(std::make_unique<editor::RecoveryFolder>(Folder()));
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    EXPECT_FALSE(app_->LockWatch()->WatchesLogind());
    EXPECT_TRUE(alerts_.seen.empty());
    ASSERT_TRUE(Emit({"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                      "org.freedesktop.ScreenSaver", "ActiveChanged", "true"}));
    EXPECT_TRUE(LockedLoginReady());
  });
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  ::unsetenv("XDG_SESSION_ID");
}

TEST_F(LockTest, IdleTimeWithoutInputLocks) {
  // 0.02 minutes times 60,000 gives 1200 ms, well within the 20 s that the wait for the lock
  // allows.
  app_->SetLockAfterMinutes(0.02);  // 1.2 s
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(app_->Idle()->Running());
    ASSERT_TRUE(LockedLoginReady());
    // The idle clock stands still while the editor is locked and starts again with the user's
    // grant.
    EXPECT_FALSE(app_->Idle()->Running());
    ASSERT_TRUE(Unlock());
    EXPECT_TRUE(app_->Idle()->Running());
  });
}

// Zero turns idle locking off: the clock is not started even after the grant, where any other time
// would start it.
TEST_F(LockTest, NeverWhenTheIdleTimeIsZero) {
  app_->SetLockAfterMinutes(0);
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    EXPECT_FALSE(app_->Idle()->Running());
  });
}

}  // namespace
}  // namespace editor_test

namespace editor_test {
namespace {

TEST_F(LockTest, DamagedSettingsAreReportedAndTheDefaultHolds) {
  const std::string path = editor::EditorSettingsPath();
  ASSERT_FALSE(path.empty());
  // create_directories returns false when the folder is already there, so its existence counts as
  // success too.
  ASSERT_TRUE(std::filesystem::create_directories(std::filesystem::path(path).parent_path()) ||
              std::filesystem::exists(std::filesystem::path(path).parent_path()));
  { std::ofstream(path) << "lock_after_minutes soon\n"; }
  // The application was made in SetUp, before the damaged file was written, so the test depends on
  // the settings being read later than that.
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(alerts_.seen.size(), 1u);
    EXPECT_EQ(alerts_.seen[0].text,
              "The settings cannot be read:\n" + path +
                  ", \"soon\" is not a number of minutes from 0 to 1440\n"
                  "The editor locks after 10 minutes without input.");
    // The default of 10 minutes is 600,000 ms, the same time the alert announces.
    EXPECT_EQ(app_->Idle()->IdleMs(), 10 * 60'000);
  });
  // The path is the editor's own and not in a temporary folder of this test, so a file left behind
  // would be read by later tests.
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace editor_test

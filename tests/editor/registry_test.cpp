// The window registry as the running editor uses it: cascading documents, quitting after
// the last window, and no document before the login.
#include <QTemporaryDir>
#include <fstream>

#include "editor/clav_window.h"
#include "editor_fixture.h"
#include "protocol/protocol.h"
#include "editor/editor_texts.h"

namespace editor_test {
namespace {

using RegistryTest = EditorOnBus;

// Drives the running editor by posting messages to the application and its windows, then compares
// the list of document windows with the registry's count. Documents are small files in a temporary
// folder, handed over together as refs in one message. Posted messages are handled later, so the
// checks wait with Until for an expected state, or use Drain where nothing should happen.
platform::Message Refs(const std::vector<std::string>& paths) {
  platform::Message refs(platform::B_REFS_RECEIVED);
  for (const std::string& path : paths) refs.AddRef("refs", platform::EntryRef::FromPath(path));
  return refs;
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before its path is handed on.
std::string MakeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
  const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path) << text;
  return path;
}

TEST_F(RegistryTest, TwoDocumentsOpenedAtOnceTakeTwoSuccessiveCascadePositions) {
  QTemporaryDir dir;
  const std::string a = MakeFile(dir, "a.txt", "A"), b = MakeFile(dir, "b.txt", "B");
  RunApp([&] {
    ASSERT_TRUE(LogIn());  // window 1 at (50, 50, 599, 399)
    const platform::Rect first = DocumentWindows().front()->Frame();
    // Width is right minus left: 599 - 50 = 549, and likewise 399 - 50 = 349 for the height.
    EXPECT_EQ(first.Width(), 549);
    EXPECT_EQ(first.Height(), 349);
    app_->PostMessage(Refs({a, b}));
    // The size is tested first so that windows[1] and windows[2] exist when they are indexed.
    // IsPlaced is awaited as well, because a frame read before placement would not show the
    // cascade.
    ASSERT_TRUE(Until([] {
      const auto windows = DocumentWindows();
      return windows.size() == 3 && windows[1]->IsPlaced() && windows[2]->IsPlaced();
    }));
    const auto windows = DocumentWindows();
    EXPECT_EQ(windows[1]->Title(), "a.txt");
    EXPECT_EQ(windows[2]->Title(), "b.txt");
    // (70, 70, 619, 419) and (90, 90, 639, 439): 20 and 40 further on than the first. The
    // window layer places a window's outer frame where its content should go, so positions
    // are compared with the first window's, not with the registry's numbers.
    auto offset = [&first](const platform::Rect& r, float d) {
      return platform::Rect{first.left + d, first.top + d, first.right + d, first.bottom + d} == r;
    };
    EXPECT_TRUE(offset(windows[1]->Frame(), 20));
    EXPECT_TRUE(offset(windows[2]->Frame(), 40));
    EXPECT_EQ(windows[2]->WindowNumber(), 3);
    EXPECT_EQ(app_->Registry().OpenWindows(), 3);
  });
}

TEST_F(RegistryTest, ClosingOneOfTwoWindowsKeepsTheProgramClosingTheLastQuitsIt) {
  // The flags live outside the lambda: they are set while the program runs and judged after RunApp
  // has returned.
  bool runningWithOne = false;
  bool quitByItself = false;
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* first = DocumentWindows().front();
    first->PostMessage(editor::MENU_NEW);
    ASSERT_TRUE(Until([] { return DocumentWindows().size() == 2 && DocumentWindows()[1]->IsPlaced(); }));
    EXPECT_EQ(DocumentWindows()[1]->Title(), "Untitled 2");
    DocumentWindows()[1]->PostMessage(editor::MENU_CLOSE);
    ASSERT_TRUE(Until([this] { return app_->Registry().OpenWindows() == 1; }));
    // Handling the messages still waiting gives a mistaken quit the chance to happen before the
    // remaining window is counted.
    Drain();
    runningWithOne = DocumentWindows().size() == 1;
    first->PostMessage(editor::MENU_CLOSE);
    quitByItself = Until([this] { return app_->Registry().OpenWindows() == 0; });
  });
  EXPECT_TRUE(runningWithOne);
  EXPECT_TRUE(quitByItself);
  EXPECT_TRUE(DocumentWindows().empty());
}

TEST_F(RegistryTest, DocumentsHandedOverBeforeTheLoginOpenNothing) {
  QTemporaryDir dir;
  const std::string a = MakeFile(dir, "a.txt", "A");
  RunApp([&] {
    ASSERT_TRUE(LoginReady());
    app_->PostMessage(Refs({a}));
    // That nothing opens is no event to wait for, so the queue is drained first; otherwise the
    // checks could pass merely because the refs had not been handled yet.
    Drain();
    EXPECT_TRUE(DocumentWindows().empty());
    EXPECT_EQ(app_->Registry().OpenWindows(), 0);
    EXPECT_NE(app_->LoginWindow(), nullptr);
  });
}

}  // namespace
}  // namespace editor_test

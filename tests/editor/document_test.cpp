// Document windows: titles, the Save item, saving without loss, documents written back byte
// for byte whatever their line ends and characters, links, unreadable files,
// the question before unsaved changes are lost, and the text rectangle on resize.
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <sstream>

#include "editor/editor_texts.h"
#include "editor_fixture.h"
#include "platform/gui/test_keys.h"
#include "protocol/protocol.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using platform::Message;

// Reads the whole file in binary, so line ends and zero bytes arrive unchanged. A file that cannot
// be opened gives an empty string, not a failure; the "Removed" row below relies on that.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DocumentTest : public EditorOnBus {
 protected:
  fs::path Dir() const { return fs::path(dir_.path().toStdString()); }
  // `name` may hold a subfolder, such as "real/target.txt", but that folder must already exist.
  // The temporary stream closes at the end of its statement, so the bytes are in the file before
  // the path is returned.
  fs::path MakeFile(const std::string& name, const std::string& text) const {
    std::ofstream(Dir() / name, std::ios::binary) << text;
    return Dir() / name;
  }
  // Logs in, hands the editor `path` and gives the window that opened for it.
  editor::TextWindow* Open(const fs::path& path) {
    // The login opens a document window of its own, so the file's window is the second one, at
    // index 1. A null result means that the login or the wait failed, and callers must check it
    // before use.
    if (!LogIn()) return nullptr;
    Message refs(platform::B_REFS_RECEIVED);
    refs.AddRef("refs", platform::EntryRef::FromPath(path.string()));
    app_->PostMessage(refs);
    if (!Until([] { return DocumentWindows().size() == 2 && DocumentWindows()[1]->IsPlaced(); }))
      return nullptr;
    return DocumentWindows()[1];
  }
  // A key typed into the document, as the user types it.
  void TypeInto(editor::TextWindow* window, QChar letter) {
    platform::gui::test::TypeKey(window->TextView(), letter, clock_ms_, clock_ms_ + 50);
    // The key's two times lie 50 ms apart and the clock moves on by 100, so the next key starts
    // after this one has ended: 0 to 50, then 100 to 150 if the clock began at 0.
    clock_ms_ += 100;
    Drain();
  }
  QTemporaryDir dir_;
};

TEST_F(DocumentTest, AnOpenedDocumentShowsItsBytesUnderItsNameWithSaveDisabled) {
  const fs::path doc = MakeFile("notes.txt", "first line\nsecond line\n");
  RunApp([&] {
    editor::TextWindow* window = Open(doc);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "notes.txt");
    EXPECT_EQ(window->TextView()->Text(), "first line\nsecond line\n");
    EXPECT_FALSE(window->SaveEnabled());
    EXPECT_EQ(window->WindowNumber(), 2);
  });
}

TEST_F(DocumentTest, SaveAsTitlesTheWindowAndEnablesSaveWhichThenRewritesTheSameFile) {
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    TypeInto(window, 'h');
    // The choice must be in place before the menu message is handled, because it is the path that
    // Save as will get.
    panel_choices_ = {(Dir() / "saved.txt").string()};
    window->PostMessage(editor::MENU_SAVE_AS);
    ASSERT_TRUE(Until([window] { return window->Title() == "saved.txt"; }));
    EXPECT_TRUE(window->SaveEnabled());
    EXPECT_FALSE(window->TextView()->IsModified());
    EXPECT_EQ(Read(Dir() / "saved.txt"), "h");

    TypeInto(window, 'i');
    window->PostMessage(editor::MENU_SAVE);
    // The message is handled later, so the test waits for the file's content. The title was
    // already "saved.txt" and could not show that this second save is done.
    ASSERT_TRUE(Until([&] { return Read(Dir() / "saved.txt") == "hi"; }));
    EXPECT_EQ(window->Title(), "saved.txt");
    // The folder holds exactly one entry: saving twice left no temporary or backup file beside the
    // document.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
  });
}

TEST_F(DocumentTest, ASymbolicLinkOpensItsTargetAndSavesToIt) {
  fs::create_directory(Dir() / "real");
  const fs::path target = MakeFile("real/target.txt", "target text");
  fs::create_symlink(target, Dir() / "link.txt");
  RunApp([&] {
    editor::TextWindow* window = Open(Dir() / "link.txt");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "target.txt");
    EXPECT_EQ(window->TextView()->Text(), "target text");
    TypeInto(window, 'x');
    EXPECT_GT(window->Save(nullptr), 0);
    // A save that put a new file at the link's own path would replace the link and leave the
    // target with its old text. This check and the next two rule that out.
    EXPECT_TRUE(fs::is_symlink(Dir() / "link.txt"));
    EXPECT_EQ(Read(target).find('x') != std::string::npos, true);
    EXPECT_EQ(Read(Dir() / "link.txt"), Read(target));
  });
}

TEST_F(DocumentTest, WhatCannotBeReadGivesAnEmptyUntitledWindowWithoutAnAlert) {
  fs::create_directory(Dir() / "folder");
  for (const fs::path& unreadable : {Dir() / "missing.txt", Dir() / "folder"}) {
    SCOPED_TRACE(unreadable.string());
    RunApp([&] {
      editor::TextWindow* window = Open(unreadable);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->Title(), "Untitled 2");
      EXPECT_EQ(window->TextView()->Text(), "");
      EXPECT_FALSE(window->HasPlace());
      EXPECT_TRUE(alerts_.seen.empty());
    });
    // Runs the fixture's cycle by hand so that the next path meets a new login. The last SetUp is
    // paired with the TearDown that the test framework calls itself. `dir_` is a member, so the
    // folder outlives the rounds.
    TearDown();
    SetUp();
  }
}

// Documents of every kind of line end and character: saved unedited they are written back
// byte for byte; a letter typed at the start adds just that letter.
struct BytesCase {
  const char* name;
  // A std::string, because a document may contain zero bytes. The "Nul" row passes the length 4
  // for that reason; built from the bare literal, the string would end at its first zero and be
  // empty.
  std::string bytes;
  // The whole file expected after the edit. The x comes first except in the "Bom" row, where it
  // follows the three bytes of the mark.
  std::string afterTypingX;
};

class DocumentBytesTest : public DocumentTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(DocumentBytesTest, ASaveWithoutEditIsByteIdenticalAndAnEditChangesOnlyWhatWasTyped) {
  const fs::path doc = MakeFile("doc.txt", GetParam().bytes);
  RunApp([&] {
    editor::TextWindow* window = Open(doc);
    ASSERT_NE(window, nullptr);
    // Save is called directly, since the Save item is disabled for a document just opened. It
    // returns the number of bytes written or a negative status, so a check for more than 0 needs a
    // document that is not empty.
    ASSERT_GT(window->Save(nullptr), 0);
    EXPECT_EQ(Read(doc), GetParam().bytes);
    TypeInto(window, 'x');
    ASSERT_GT(window->Save(nullptr), 0);
    EXPECT_EQ(Read(doc), GetParam().afterTypingX);
  });
}

// Some literals are split, as in "\xa8" "b", because a hex escape takes in as many hex digits as
// follow: unsplit, the b would become part of the escape. The name of each row becomes part of the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentBytesTest,
    ::testing::Values(
        BytesCase{"CrLfAndNbsp", "Prix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nPrix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\n",
                  "xPrix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\nPrix\xc2\xa0: 10\xc2\xa0\xe2\x82\xac\r\n"},
        BytesCase{"LoneCr", "one\rtwo\r", "xone\rtwo\r"},
        BytesCase{"MixedLineEnds", "a\r\nb\nc\r", "xa\r\nb\nc\r"},
        BytesCase{"NbspLatin1", "Prix\xa0: 10\xa0" "F\r\n", "xPrix\xa0: 10\xa0" "F\r\n"},
        BytesCase{"LineAndParagraphSeparators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\n",
                  "xa\xe2\x80\xa8" "b\xe2\x80\xa9" "c\n"},
        BytesCase{"Nul", std::string("\0a\0\n", 4), std::string("x\0a\0\n", 5)},
        BytesCase{"InvalidUtf8", "\xff\xfe\xc3 half\r\n", "x\xff\xfe\xc3 half\r\n"},
        BytesCase{"Bom", "\xef\xbb\xbfmarked\r\n", "\xef\xbb\xbfxmarked\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The process's file size limit before a test lowers it. It starts as zeros, so it must be filled
// by getrlimit before LetSavesWork runs, which would otherwise set a limit of 0.
rlimit saved_limit;

// A read-only folder; where this user may write there anyway (root), a full disk instead
// (writes past 64 KiB fail for this process).
bool MakeSavesFail(const fs::path& folder) {
  ::chmod(folder.c_str(), 0555);
  if (::access(folder.c_str(), W_OK) != 0) return true;
  // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead, which is what the save has to handle.
  std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
  rlimit small = saved_limit;
  // Only the soft limit goes down. The hard limit stays, so an ordinary user can raise the soft
  // one again in LetSavesWork.
  small.rlim_cur = 65536;
  return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

// Undoes both ways of making a save fail, whichever was used, and may be called more than once.
void LetSavesWork(const fs::path& folder) {
  ::chmod(folder.c_str(), 0755);
  ::setrlimit(RLIMIT_FSIZE, &saved_limit);
}

TEST_F(DocumentTest, AFailingSaveKeepsTheOldFileAndTheWindowAsTheyWereAndSaysWhy) {
  fs::create_directory(Dir() / "sub");
  const fs::path doc = MakeFile("sub/doc.txt", "the old document");
  ::getrlimit(RLIMIT_FSIZE, &saved_limit);
  RunApp([&] {
    editor::TextWindow* window = Open(doc);
    ASSERT_NE(window, nullptr);
    // 200000 bytes are well past the limit of 65536, so the save also fails where the folder's
    // mode does not stop the user.
    window->TextView()->SetText(std::string(200000, 'n'));
    TypeInto(window, 'x');
    ASSERT_TRUE(MakeSavesFail(Dir() / "sub"));
    const platform::status_t saved = window->Save(nullptr);
    LetSavesWork(Dir() / "sub");
    EXPECT_LT(saved, 0);
    EXPECT_EQ(Read(doc), "the old document");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir() / "sub"), fs::directory_iterator()), 1);
    EXPECT_EQ(window->Title(), "doc.txt");
    EXPECT_FALSE(window->SaveEnabled());
    EXPECT_TRUE(window->TextView()->IsModified());
    ASSERT_EQ(alerts_.seen.size(), 1u);
    EXPECT_NE(alerts_.seen[0].text.find("doc.txt"), std::string::npos);
  });
  // Repeated because a failed ASSERT leaves the lambda early, perhaps before its own call. The
  // folder's mode and the limit must not stay changed for later tests.
  LetSavesWork(Dir() / "sub");
}

// Every way a window with unsaved changes can be closed asks first: "Cancel" keeps it,
// "Don't Save" lets it go.
struct CloseWay {
  const char* name;
  // A plain function pointer, so the lambdas in the table can capture nothing and get the
  // application and the window as arguments.
  void (*close)(editor::TextApp* app, editor::TextWindow* window);
  bool quitsProgram;
};

class UnsavedCloseTest : public DocumentTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(UnsavedCloseTest, AsksBeforeUnsavedChangesAreLost) {
  // Set inside the run but checked after it, since closing the last window may end the program.
  bool windowGone = false;
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    TypeInto(window, 'u');
    GetParam().close(app_.get(), window);
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    Drain();
    EXPECT_EQ(alerts_.seen[0].buttons, (std::vector<std::string>{"Cancel", "Don't Save", "Save"}));
    // All waiting messages have been handled by now, so a window that is still there was really
    // kept and is not just slow to close.
    EXPECT_EQ(DocumentWindows().size(), 1u);

    // The answer is the button's index in the list above: 0 is "Cancel", 1 "Don't Save" and 2
    // "Save".
    alerts_.answer = [](const platform::gui::AlertContent&) { return 1; };  // "Don't Save"
    GetParam().close(app_.get(), window);
    windowGone = Until([] { return DocumentWindows().empty(); });
  });
  EXPECT_TRUE(windowGone);
  EXPECT_EQ(alerts_.seen.size(), 2u);
}

// Three ways send the message to the window and two to the application. The question must come up
// on both paths.
INSTANTIATE_TEST_SUITE_P(
    Ways, UnsavedCloseTest,
    ::testing::Values(
        CloseWay{"CloseBox", [](editor::TextApp*, editor::TextWindow* w) {
                   w->PostMessage(platform::B_QUIT_REQUESTED); }, false},
        CloseWay{"CloseItem", [](editor::TextApp*, editor::TextWindow* w) {
                   w->PostMessage(editor::MENU_CLOSE); }, false},
        CloseWay{"QuitItem", [](editor::TextApp*, editor::TextWindow* w) {
                   w->PostMessage(editor::MENU_QUIT); }, true},
        CloseWay{"ApplicationQuit", [](editor::TextApp* a, editor::TextWindow*) {
                   a->PostMessage(platform::B_QUIT_REQUESTED); }, true},
        CloseWay{"BusLost", [](editor::TextApp* a, editor::TextWindow*) {
                   a->PostMessage(platform::B_BUS_LOST); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentTest, AResizeToWidth500GivesATextRectangle483Wide) {
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    editor::TextWindow* window = DocumentWindows().front();
    window->ResizeTo(500, 300);
    // The new size reaches the text view only after the window has handled it, so the test waits
    // for the width: 500 less 17 is 483.
    ASSERT_TRUE(Until([window] { return window->TextView()->TextRect().Width() == 483; }));
    EXPECT_EQ(window->TextView()->TextRect().left, 0);
  });
}

// Saving over the document's own file that another program changed since it was read or last
// saved: the editor asks ("Cancel" / "Save anyway"); Cancel leaves the other program's change
// and the unsaved text as they are, "Save anyway" writes. A file left as it was is saved
// without a question. Both Save and Save as… over the own path ask.
struct OutsideChange {
  const char* name;
  std::function<void(const fs::path& file)> change;
  bool asks;
  // What the file must still hold after "Cancel". It is empty for the removed file, as Read gives
  // an empty string there.
  std::string on_disk;  // the file after the change
};

// The test framework finds this function by the argument's type, so it must stay in the same
// namespace. A failure then shows the row's name instead of raw bytes.
void PrintTo(const OutsideChange& c, std::ostream* out) { *out << c.name; }

enum class SaveWay { kSave, kSaveAsOwnPath };

// The bool is the user's answer, true for "Save anyway". Four changes, two ways to save and two
// answers make 16 tests.
class OutsideChangeTest
    : public DocumentTest,
      public ::testing::WithParamInterface<std::tuple<OutsideChange, SaveWay, bool>> {};

// Sets the file's modification time back to `when`.
void SetModified(const fs::path& file, const struct timespec& when) {
  // utimensat takes the access time first and the modification time second; both are set to
  // `when`.
  const struct timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}
struct timespec Modified(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mtim;
}

TEST_P(OutsideChangeTest, AsksBeforeOverwritingIt) {
  const auto& [change, way, save_anyway] = GetParam();
  const fs::path doc = MakeFile("notes.txt", "original\n");
  alerts_.answer = [save_anyway](const platform::gui::AlertContent&) { return save_anyway ? 1 : 0; };
  RunApp([&] {
    editor::TextWindow* window = Open(doc);
    ASSERT_NE(window, nullptr);
    TypeInto(window, 'x');
    // Taken before the change on disk: "xoriginal\n", 10 bytes. A save that goes through must
    // return 10 and leave exactly this text in the file.
    const std::string mine = window->TextView()->Text();
    // The change must come after the document was opened, because the editor compares the file
    // with what it read then.
    change.change(doc);
    if (way == SaveWay::kSave) {
      const platform::status_t saved = window->Save(nullptr);
      EXPECT_EQ(saved, change.asks && !save_anyway ? platform::B_NOT_ALLOWED : platform::status_t(mine.size()));
    } else {
      panel_choices_ = {doc.string()};
      window->PostMessage(editor::MENU_SAVE_AS);
      // Either sign will do: an untouched file is saved without an alert, and after "Cancel" the
      // text stays modified. Draining then lets a save that follows the alert finish.
      ASSERT_TRUE(Until([&] { return !alerts_.seen.empty() || !window->TextView()->IsModified(); }));
      Drain();
    }
    ASSERT_EQ(alerts_.seen.size(), change.asks ? 1u : 0u);
    if (change.asks) {
      EXPECT_EQ(alerts_.seen.front().text,
                "\"notes.txt\" was changed by another program\nsince you opened or saved it.\n"
                "Saving now replaces that change.");
      EXPECT_EQ(alerts_.seen.front().buttons, (std::vector<std::string>{"Cancel", "Save anyway"}));
    }
    const bool written = !change.asks || save_anyway;
    EXPECT_EQ(Read(doc), written ? mine : change.on_disk);
    EXPECT_EQ(window->TextView()->IsModified(), !written);
    if (!written) return;
    // What was saved is what the next save compares with: no question now.
    TypeInto(window, 'y');
    EXPECT_GT(window->Save(nullptr), 0);
    EXPECT_EQ(alerts_.seen.size(), change.asks ? 1u : 0u);
    EXPECT_EQ(Read(doc), window->TextView()->Text());
  });
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OutsideChangeTest,
    ::testing::Combine(
        ::testing::Values(
            OutsideChange{"Untouched", [](const fs::path&) {}, false, "original\n"},
            OutsideChange{"Appended",
                          [](const fs::path& file) { std::ofstream(file, std::ios::app) << "theirs\n"; },
                          true, "original\ntheirs\n"},
            // Same size and, set back, the same time: only the bytes show the change.
            OutsideChange{"SameSizeAndTime",
                          [](const fs::path& file) {
                            // The time is read first, because the rewrite changes it. "ORIGINAL\n"
                            // has the same 9 bytes in length as "original\n".
                            const struct timespec before = Modified(file);
                            // The stream closes at the end of this statement. If it were still
                            // open, its bytes could be written after the time is set back and
                            // change it again.
                            std::ofstream(file, std::ios::binary | std::ios::trunc) << "ORIGINAL\n";
                            SetModified(file, before);
                          },
                          true, "ORIGINAL\n"},
            OutsideChange{"Removed", [](const fs::path& file) { fs::remove(file); }, true, ""}),
        ::testing::Values(SaveWay::kSave, SaveWay::kSaveAsOwnPath), ::testing::Bool()),
    [](const auto& info) {
      // Gives names such as "AppendedSaveAsOwnPathCancel". They must be unique and made of
      // letters, digits and underscores.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == SaveWay::kSave ? "Save" : "SaveAsOwnPath") +
             (std::get<2>(info.param) ? "SaveAnyway" : "Cancel");
    });

}  // namespace
}  // namespace editor_test

#pragma once
// The steps of the scenarios in the real programs, shared by the scenario files: typists and
// their rhythms, typing a word until the program saw the chosen rhythm, the trainer's words
// and tests, the editor's login and "Save as…", alerts and controls waited for.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <ctime>
#include <thread>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "harness/e2e_fixture.h"
#include "protocol/protocol.h"

namespace e2e {

using namespace std::chrono_literals;

inline constexpr const char* kTrainerTitle = "Clavito 1.0b1";
inline constexpr const char* kLoginTitle = "toto";
inline constexpr const char* kFirstDocumentTitle = "Untitled 1";
inline constexpr const char* kAlertTitle = "Add menu alert";
inline constexpr const char* kLearned = "Learning phase finished !\nNow, you can test the result.";
inline constexpr const char* kGranted = "Hello Master !";
inline constexpr const char* kDenied = "ACCES DENIED";
inline constexpr const char* kNoNetwork = "No logging file detected !\nYou have to use Clavito before\n\nLaunch Clavito ?";
inline constexpr const char* kTrainerQuestion = "What do you want to do ?";
inline constexpr const char* kRhythmTitle = "Rhythm";

// The trainer's and the login window's controls, by view name.
inline constexpr const char* kWordField = "Pattern";
inline constexpr const char* kAddButton = "Add Pattern";        // "Add Word"; the editor's "Login"
inline constexpr const char* kLaunchButton = "Launch Process";  // "Launch Learning" / "Launch Test"
inline constexpr const char* kImpostorBox = "Record Impostor";  // "Impostors"

inline const std::vector<std::string> kWords = {"pinecrest", "riverbend", "tangerine"};

// Clicks a check box and waits until its pixels change: it shows its tick (the control log
// tells where controls are and whether they are enabled, not whether a box is ticked).
inline bool ClickAndWaitForTick(XDisplay& display, const WindowControls& window, const char* name) {
  const Control* box = window.Find(name);
  if (box == nullptr) return false;
  const QRect area(box->rect.x, box->rect.y, box->rect.width, box->rect.height);
  const QImage before = display.Capture(window.window).copy(area);
  if (ClickControl(display, window, name) != platform::B_OK) return false;
  return WaitUntil([&] { return display.Capture(window.window).copy(area) != before; }, 10s);
}

// A way of typing: every key held about `holdMs`, every next key pressed about `gapMs` after
// the previous one came up (negative: before), each typing varied by up to `spreadMs`.
struct Typist {
  const char* who;
  int holdMs;
  int gapMs;
  int spreadMs;
};
inline constexpr Typist kUser{"user", 90, 60, 8};
inline constexpr Typist kSlowImpostor{"slow impostor", 180, 250, 15};
inline constexpr Typist kRollingImpostor{"rolling impostor", 50, -20, 6};

// How far the rhythm the program saw may be from the chosen one before the word is typed
// again: the three typists are more than 50 ms apart on every key.
inline constexpr int kRetypeAboveMs = 20;
// Learning runs in the server until every pattern is within the tolerance.
inline constexpr auto kLearningWait = 300s;

class Scenario : public E2eTest {
 protected:
  // One typing of a word in the typist's rhythm; the variation repeats from run to run.
  Rhythm RhythmOf(const Typist& typist, size_t length) {
    std::uniform_int_distribution<int> spread(-typist.spreadMs, typist.spreadMs);
    Rhythm rhythm;
    for (size_t i = 0; i < length; ++i) rhythm.holdsMs.push_back(typist.holdMs + spread(random_));
    for (size_t i = 1; i < length; ++i) rhythm.gapsMs.push_back(typist.gapMs + spread(random_));
    return rhythm;
  }

  // Types `word` into the focused field until the program saw the chosen rhythm (Backspace
  // empties the field and the capture for another try).
  void TypeWord(const std::string& word, const Typist& typist) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Rhythm rhythm = RhythmOf(typist, word.size());
      TypingReport report;
      ASSERT_EQ(session_->Keys().Type(word, rhythm, &report), platform::B_OK) << word;
      const int difference = LargestDifferenceMs(report.stamped, rhythm);
      if (difference >= 0 && difference <= kRetypeAboveMs) return;
      ASSERT_EQ(session_->Keys().Press("BackSpace"), platform::B_OK);
    }
    FAIL() << "the X server did not keep the rhythm of " << typist.who << " for " << word;
  }

  // Types `word` in a chosen rhythm into the focused field until the program saw it within
  // kRetypeAboveMs of that rhythm; `stamped`, when given, gets the rhythm it saw.
  void TypeRhythm(const std::string& word, const Rhythm& rhythm, const std::string& who,
                  Rhythm* stamped = nullptr) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      TypingReport report;
      ASSERT_EQ(session_->Keys().Type(word, rhythm, &report), platform::B_OK) << word;
      const int difference = LargestDifferenceMs(report.stamped, rhythm);
      if (difference >= 0 && difference <= kRetypeAboveMs) {
        if (stamped != nullptr) *stamped = report.stamped;
        return;
      }
      ASSERT_EQ(session_->Keys().Press("BackSpace"), platform::B_OK);
    }
    FAIL() << "the X server did not keep the rhythm of " << who << " for " << word;
  }

  // The window's latest controls once `condition` holds for a line logged at or after `since`.
  WindowControls WaitForControls(const char* title, const std::function<bool(const WindowControls&)>& condition,
                                 size_t since = 0) {
    std::optional<WindowControls> controls = session_->Controls().WaitFor(title, condition, since);
    if (!controls) {
      const std::optional<WindowControls> latest = session_->Controls().Latest(title);
      ADD_FAILURE() << "the controls of " << title << " did not reach the state waited for; latest: "
                    << (latest ? latest->Describe() : std::string("none"));
      return {};
    }
    return *controls;
  }

  // The next alert; it must have this text.
  Alert ExpectAlert(const std::string& text, std::chrono::milliseconds timeout = kWait) {
    const std::optional<Alert> alert = session_->Alerts().Next(timeout);
    if (!alert) {
      ADD_FAILURE() << "no alert came; waited for: " << text;
      return {};
    }
    EXPECT_EQ(alert->text, text) << alert->Describe();
    return *alert;
  }

  void AnswerAlert(const Alert& alert, const std::string& button) {
    ASSERT_EQ(Answer(session_->Display(), alert, button), platform::B_OK)
        << "could not press " << button << " in " << alert.Describe();
  }

  void Click(const WindowControls& window, const char* control) {
    ASSERT_EQ(ClickControl(session_->Display(), window, control), platform::B_OK)
        << control << " in " << window.Describe();
  }

  // Clicks "Launch Learning" in the trainer's window `ready` and gives the alert that answers
  // the learning, kLearned (not answered yet). The server draws a learning's first weights from
  // the second its job starts, and from a rare second real typings do not converge: that text
  // is answered and the learning launched again in a later second, as the text tells a person
  // to, up to kMostLearnings times.
  Alert LaunchLearningUntilLearned(WindowControls ready) {
    constexpr int kMostLearnings = 5;
    for (int learning = 0; learning < kMostLearnings; ++learning) {
      const size_t mark = session_->Controls().Count();
      Click(ready, kLaunchButton);
      const std::optional<Alert> alert = session_->Alerts().Next(kLearningWait);
      if (!alert) {
        ADD_FAILURE() << "no alert came; waited for: " << kLearned;
        return {};
      }
      if (alert->text != protocol::ERR_NOT_CONVERGED) {
        EXPECT_EQ(alert->text, kLearned) << alert->Describe();
        return *alert;
      }
      AnswerAlert(*alert, "OK !");
      // The job that did not converge started at this second at the latest.
      const std::time_t answered = std::time(nullptr);
      while (std::time(nullptr) <= answered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ready = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
        const Control* launch = c.Find(kLaunchButton);
        return launch != nullptr && launch->label == "Launch Learning" && c.Enabled(kLaunchButton);
      }, mark);
    }
    ADD_FAILURE() << "the learning did not converge in " << kMostLearnings << " launches";
    return {};
  }

  // Gives the window the keyboard (the word field keeps the window's focus).
  WindowId FocusWindow(const char* title) {
    const std::optional<WindowId> window = session_->Display().WaitForWindow(title);
    EXPECT_TRUE(window.has_value()) << "the window " << title << " did not show";
    if (!window) return 0;
    EXPECT_EQ(session_->Display().Focus(*window), platform::B_OK) << title;
    return *window;
  }

  // The trainer's main window in the learning phase: one word typed by `typist` and added with
  // Enter, which empties the field (and disables "Add Word") once the word is in the book.
  void AddTrainerWord(const std::string& word, const Typist& typist) {
    AddTrainerWordTypedBy(word, typist.who, [&] { TypeWord(word, typist); });
  }
  // The same in a chosen rhythm.
  void AddTrainerWord(const std::string& word, const Rhythm& rhythm, const std::string& who) {
    AddTrainerWordTypedBy(word, who, [&] { TypeRhythm(word, rhythm, who); });
  }
  void AddTrainerWordTypedBy(const std::string& word, const std::string& who, const std::function<void()>& type) {
    const size_t alertsBefore = session_->Alerts().All().size();
    ASSERT_NO_FATAL_FAILURE(type());
    const size_t mark = session_->Controls().Count();
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
    const bool added = WaitUntil([&] {
      if (session_->Alerts().All().size() > alertsBefore) return true;
      const std::optional<WindowControls> latest = session_->Controls().Latest(kTrainerTitle);
      return session_->Controls().Count() > mark && latest && !latest->Enabled(kAddButton);
    });
    const std::vector<Alert> alerts = session_->Alerts().All();
    ASSERT_EQ(alerts.size(), alertsBefore) << word << " by the " << who
                                           << " was refused: " << alerts.back().Describe();
    ASSERT_TRUE(added) << word << " by the " << who << " was not added";
  }

  // Clicks the word field so that the keys go there again (a click on a check box takes the
  // keyboard focus).
  void FocusWordField(const char* title) {
    FocusWindow(title);
    const std::optional<WindowControls> controls = session_->Controls().Latest(title);
    ASSERT_TRUE(controls.has_value());
    ASSERT_NO_FATAL_FAILURE(Click(*controls, kWordField));
  }

  // The trainer in its test phase: one word typed and stored with Enter, then "Launch Test";
  // the answer alert has `expected` as its text.
  void TestInTrainer(const std::string& word, const Typist& typist, const char* expected, const char* button) {
    const WindowControls ready = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
      return c.Enabled(kWordField) && !c.Enabled(kLaunchButton);
    });
    ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
    ASSERT_NO_FATAL_FAILURE(TypeWord(word, typist));
    const size_t mark = session_->Controls().Count();
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
    const WindowControls stored = WaitForControls(
        kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton) && !c.Enabled(kWordField); },
        mark);
    ASSERT_NE(stored.Find(kLaunchButton), nullptr);
    EXPECT_EQ(stored.Find(kLaunchButton)->label, "Launch Test");
    const QImage screenBefore = session_->Display().Capture();
    ASSERT_NO_FATAL_FAILURE(Click(stored, kLaunchButton));
    const Alert answer = ExpectAlert(expected);
    EXPECT_EQ(answer.title, kAlertTitle);
    if (std::string(expected) == kGranted) {
      const std::optional<WindowId> main = session_->Display().FindWindow(kTrainerTitle);
      ASSERT_TRUE(main.has_value());
      ASSERT_TRUE(session_->Display().WaitUntilDrawn(answer.window, screenBefore));
      ShotOfWindows("trainer-result", {*main, answer.window});
    }
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(answer, button));
  }

  // The editor's login window: one word typed and sent with Enter ("Login" is the default).
  // With `shot`, a screenshot of the window with the word typed, once it shows it.
  void LogIn(const std::string& word, const Typist& typist, const char* shot = nullptr) {
    WaitForControls(kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField); });
    const WindowId login = FocusWindow(kLoginTitle);
    const QImage screenBefore = session_->Display().Capture();
    ASSERT_NO_FATAL_FAILURE(TypeWord(word, typist));
    if (shot != nullptr) {
      EXPECT_TRUE(session_->Display().WaitUntilDrawn(login, screenBefore));
      Shot(shot, login);
    }
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  }

  // An item of the document window's File menu (the first title of its menu bar, opened with
  // a click; `downs` presses of Down reach the item, disabled items skipped), then the file
  // dialog titled `dialogTitle` that it opens: the path typed into its file name field, which
  // has the focus, and Return. Screenshots: `<shot>-file-menu`, `<shot>-item`, `<shot>-dialog`.
  void ThroughFileDialog(WindowId document, int downs, const char* dialogTitle, const std::string& path,
                         const std::string& shot) {
    const std::optional<ScreenRect> frame = session_->Display().Geometry(document);
    ASSERT_TRUE(frame.has_value());
    session_->Display().Click(frame->x + 16, frame->y + 10);
    Shot(shot + "-file-menu");
    for (int i = 0; i < downs; ++i) ASSERT_EQ(session_->Keys().Press("Down"), platform::B_OK);
    Shot(shot + "-item");
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
    const std::optional<WindowId> dialog = session_->Display().WaitForWindow(dialogTitle);
    ASSERT_TRUE(dialog.has_value()) << "the dialog " << dialogTitle << " did not show";
    ASSERT_EQ(session_->Display().Focus(*dialog), platform::B_OK);
    ASSERT_EQ(session_->Keys().Type(path), platform::B_OK);
    Shot(shot + "-dialog", *dialog);
    ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
    EXPECT_TRUE(session_->Display().WaitUntilGone(*dialog)) << "the dialog " << dialogTitle << " stayed";
  }

  // "Save as…": New, Open…, Close, then Save as… (Save is disabled and skipped).
  void SaveAs(WindowId document, const std::string& path) {
    ThroughFileDialog(document, 4, "Save As", path, "scribio-save-as");
  }
  // "Open…": New, then Open….
  void Open(WindowId document, const std::string& path) {
    ThroughFileDialog(document, 2, "Open", path, "scribio-open");
  }

  // The trainer's "Rhythm" window, which a learning shows beside the main window, once its
  // program has drawn it; `screenBefore` is a Capture() from before the learning's alert was
  // answered.
  WindowId WaitForRhythmWindow(const QImage& screenBefore) {
    const std::optional<WindowId> rhythm = session_->Display().WaitForWindow(kRhythmTitle);
    EXPECT_TRUE(rhythm.has_value()) << "the Rhythm window did not show after the learning";
    if (!rhythm) return 0;
    EXPECT_TRUE(session_->Display().WaitUntilDrawn(*rhythm, screenBefore)) << "the Rhythm window was not drawn";
    return *rhythm;
  }

  // Starts the trainer, records the user's words `userRounds` times and each impostor's
  // `impostorRounds` times, and learns: the store then holds the trainer's network.
  void LearnUserAgainstImpostors(int userRounds, int impostorRounds) {
    ASSERT_NE(session_->Launch(CLAVITO_EXE), nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(ExpectAlert(kTrainerQuestion), "Record typing styles"));
    ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
    ASSERT_NE(FocusWindow(kTrainerTitle), 0u);
    WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Find(kWordField) != nullptr; });
    for (int round = 0; round < userRounds; ++round)
      for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, kUser));
    const WindowControls enrolled = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
      return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton);
    });
    ASSERT_TRUE(ClickAndWaitForTick(session_->Display(), enrolled, kImpostorBox));
    ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
    for (const Typist* impostor : {&kSlowImpostor, &kRollingImpostor})
      for (int round = 0; round < impostorRounds; ++round)
        for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, *impostor));
    const WindowControls full =
        WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
    const Alert learned = LaunchLearningUntilLearned(full);
    ASSERT_EQ(learned.text, kLearned);
    const QImage screenBefore = session_->Display().Capture();
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(learned, "Good !"));
    ASSERT_NE(WaitForRhythmWindow(screenBefore), 0u);
  }

  std::mt19937 random_{20240611};
};

}  // namespace e2e

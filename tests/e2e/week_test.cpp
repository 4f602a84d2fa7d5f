// A user's week with adaptive recognition, in real windows, typed with the timings of real
// typists (data/week_typists.tsv) on one clock shared by every program of the session
// (libfaketime: the test moves it five hours on between the two sittings):
//
//  1. adaptive recognition ticked, the trainer's first sitting (the user's rows of one day and
//     two impostors'), learned; Ctrl+W in the trainer's window while the Rhythm window shows
//     ends the trainer;
//  2. five hours later the trainer starts the second sitting: no internal error, the status
//     line and the buttons show the loaded rows at once; the user's rows of another day,
//     learned again;
//  3. `scribio notes.txt`: an impostor's step-up login left at "Not sure yet" with "Close"
//     counts one refusal; then the user's login is granted and notes.txt opens;
//  4. another program changes notes.txt; the user's edit saved over it through "Save as…" asks
//     first: "Cancel" keeps the other program's change, "Save anyway" writes the edit;
//  5. Ctrl+Q ends the editor, Ctrl+W the trainer, both with 0, and none of their processes is
//     left.
//
// The logins are planned as in step_up_test.cpp (real_typists.h): the test scores the typings
// with the stored network and the profile and sets the profile's threshold so that each
// typing's outcome is known before it is sent.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSet>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "adaptive_fixture.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"

namespace e2e {
namespace {

// Who the rows of the data file are.
constexpr const char* kUser = "s021";
const std::vector<std::string> kFirstSittingImpostors = {"s051", "s037"};
const std::vector<std::string> kLoginImpostors = {"s042", "s029"};
constexpr size_t kFirstSittingRows = 12;   // session 1
constexpr size_t kSecondSittingRows = 6;   // the first rows of session 2
constexpr size_t kImpostorRows = 6;

constexpr auto kFiveHours = std::chrono::hours(5);
// A program that is told to end does so well within this.
constexpr auto kEndWait = 20s;

const std::string kNotes = "Monday: call the bakery.\n";
const std::string kOtherProgramsLine = "Tuesday: the dentist at ten.\n";
const std::string kUsersEdit = "Wednesday, the market.";

class UsersWeek : public AdaptiveScenario {
 protected:
  UsersWeek() : AdaptiveScenario(WEEK_TYPISTS_FILE) { sharedClock_ = true; }

  // Every alert logged so far that says an internal error.
  std::vector<Alert> InternalErrors() {
    std::vector<Alert> errors;
    for (const Alert& alert : session_->Alerts().All())
      if (alert.title == "Internal Error") errors.push_back(alert);
    return errors;
  }

  // Ends a program with a chord in its window, as a person does; when it does not end, says
  // so, and kills it so that the week can go on.
  void EndWithChord(Program* program, const char* title, const char* key, const char* shot) {
    ASSERT_NE(program, nullptr);
    ASSERT_NE(FocusWindow(title), 0u);
    ASSERT_EQ(session_->Keys().PressWith("Control_L", key), platform::B_OK);
    const std::optional<int> status = program->WaitForExit(kEndWait);
    EXPECT_EQ(status, std::optional<int>(0)) << "Ctrl+" << key << " in " << title << " did not end its program";
    if (!status && program->Running()) {
      Shot(shot);
      ::kill(pid_t(program->Pid()), SIGKILL);
      program->WaitForExit();
    }
  }

  // The trainer's start-up question answered with "Record typing styles"; any alert shown
  // before it (an internal error) is a failure, answered so that the start goes on.
  void AnswerStartQuestion() {
    for (int shown = 0; shown < 3; ++shown) {
      const std::optional<Alert> alert = session_->Alerts().Next(kWait);
      ASSERT_TRUE(alert.has_value()) << "the trainer asked nothing at its start";
      if (alert->text == kTrainerQuestion) {
        AnswerAlert(*alert, "Record typing styles");
        return;
      }
      ADD_FAILURE() << "the trainer's start showed " << alert->Describe();
      Shot("trainer-start-alert", alert->window);
      ASSERT_FALSE(alert->buttons.empty());
      AnswerAlert(*alert, alert->buttons.front().label);
    }
    FAIL() << "the trainer's start-up question did not come";
  }

  // The trainer's status line, below the word field: the lower part of the window, inside the
  // status box's borders.
  QImage StatusLine(WindowId trainer) {
    const QImage window = session_->Display().Capture(trainer);
    return window.copy(QRect(10, window.height() - 30, window.width() - 20, 26));
  }
  // Whether it shows text: some row of it holds dark pixels among lighter ones (a border line
  // is one colour from end to end).
  static bool ShowsText(const QImage& line) {
    for (int y = 0; y < line.height(); ++y) {
      QSet<QRgb> colours;
      bool dark = false;
      for (int x = 0; x < line.width(); ++x) {
        const QRgb pixel = line.pixel(x, y);
        colours.insert(pixel);
        dark = dark || qGray(pixel) < 100;
      }
      if (dark && colours.size() > 1) return true;
    }
    return false;
  }

  // The profile's sittings, as the trainer saved them.
  std::vector<recognition::Sitting> Sittings() {
    const platform::Result<std::optional<recognition::RecognitionProfile>> loaded =
        recognition::LoadProfile(typing::CurrentProfilePath());
    EXPECT_TRUE(loaded.ok() && loaded->has_value()) << loaded.status().message();
    if (!loaded.ok() || !loaded->has_value()) return {};
    return (*loaded)->sittings;
  }

  // Whether libfaketime is loaded in the process.
  static bool SharesTheClock(qint64 pid) {
    QFile maps("/proc/" + QString::number(pid) + "/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libfaketime");
  }

  // "Save as…" of the document to `path` (the file name field emptied first: the dialog keeps
  // the name of its last choice), and the questions that come: the file dialog's own about
  // replacing the file (answered "Yes") and the editor's when the file changed on disk. The
  // editor's question, or nothing when none came once the dialog went away.
  std::optional<Alert> SaveOver(WindowId document, const std::string& path, const std::string& shot) {
    const std::optional<ScreenRect> frame = session_->Display().Geometry(document);
    EXPECT_TRUE(frame.has_value());
    if (!frame) return std::nullopt;
    session_->Display().Click(frame->x + 16, frame->y + 10);
    for (int i = 0; i < 4; ++i) session_->Keys().Press("Down");  // New, Open…, Close, Save as…
    Shot(shot + "-item");
    session_->Keys().Press("Return");
    const std::optional<WindowId> dialog = session_->Display().WaitForWindow("Save As");
    EXPECT_TRUE(dialog.has_value()) << "the save dialog did not show";
    if (!dialog) return std::nullopt;
    EXPECT_EQ(session_->Display().Focus(*dialog), platform::B_OK);
    session_->Keys().PressWith("Control_L", "a");
    session_->Keys().Type(path);
    Shot(shot + "-dialog", *dialog);
    bool replaceAnswered = false;
    std::optional<Alert> asked;
    const auto settled = [&] {
      if ((asked = session_->Alerts().Next(0ms))) return true;
      const std::vector<WindowId> saveAs = session_->Display().FindWindows("Save As");
      if (saveAs.size() > 1 && !replaceAnswered) {
        // The dialog's question "… already exists. Do you want to replace it?": Yes.
        for (WindowId window : saveAs) {
          if (window == *dialog) continue;
          Shot(shot + "-replace", window);
          session_->Display().Focus(window);
          session_->Keys().Press("y");
          replaceAnswered = true;
        }
        return false;
      }
      return saveAs.empty();
    };
    // The file name field's list of completions, when it shows in time, takes a Return for
    // itself: a Return that changed nothing is pressed again in the dialog.
    bool done = false;
    for (int returns = 0; returns < 3 && !done; ++returns) {
      session_->Display().Focus(*dialog);
      session_->Keys().Press("Return");
      done = WaitUntil(settled, returns < 2 ? 5s : kWait) || replaceAnswered;
    }
    if (done && !asked) done = WaitUntil(settled);
    EXPECT_TRUE(done) << "the save neither asked nor ended";
    // The dialog goes before the editor handles its choice: its question may come just after.
    if (done && !asked) asked = session_->Alerts().Next(5s);
    if (asked) {
      session_->Display().WaitUntilViewable(asked->window);
      Shot(shot + "-asked", asked->window);
    }
    return asked;
  }

  std::string FileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(cannot read " + path.toStdString() + ")";
    return file.readAll().toStdString();
  }

  LoginPlan granted_;
  LoginPlan refused_;
};

TEST_F(UsersWeek, TwoSittingsFiveHoursApartThenLoginsAndASaveOverAChangedFile) {
  ASSERT_NO_FATAL_FAILURE(SwitchAdaptiveRecognitionOn());

  // 1. The first sitting, learned; Ctrl+W while the Rhythm window shows ends the trainer.
  std::vector<const RealTyping*> impostors;
  for (const std::string& impostor : kFirstSittingImpostors) {
    const std::vector<const RealTyping*> rows = Rows(impostor, 0, kImpostorRows);
    ASSERT_EQ(rows.size(), kImpostorRows) << impostor;
    impostors.insert(impostors.end(), rows.begin(), rows.end());
  }
  const std::vector<const RealTyping*> firstDay = Rows(kUser, 0, kFirstSittingRows, 1);
  ASSERT_EQ(firstDay.size(), kFirstSittingRows);
  Program* trainer = EnrolFirstSitting(firstDay, impostors);
  ASSERT_NE(trainer, nullptr);
  ASSERT_FALSE(HasFailure());
  const std::optional<WindowId> firstMain = session_->Display().FindWindow(kTrainerTitle);
  const std::optional<WindowId> firstRhythm = session_->Display().FindWindow(kRhythmTitle);
  ASSERT_TRUE(firstMain && firstRhythm);
  ShotOfWindows("first-sitting-learned", {*firstMain, *firstRhythm});
  const std::vector<recognition::Sitting> afterFirst = Sittings();
  ASSERT_EQ(afterFirst.size(), 1u);
  EXPECT_EQ(afterFirst[0].rows, int(kFirstSittingRows));

  ASSERT_NO_FATAL_FAILURE(EndWithChord(trainer, kTrainerTitle, "w", "trainer-not-closed"));
  EXPECT_TRUE(WaitUntil([&] { return !session_->BusNameOwned(CLAVITO_BUS_NAME); }, kEndWait))
      << "the trainer's bus name is still owned";
  EXPECT_TRUE(session_->ProcessesRunning(CLAVITO_EXE).empty()) << "a trainer process is left";
  Shot("first-sitting-closed");

  // 2. Five hours later, on every program's clock (the server, started by the bus, too).
  ASSERT_TRUE(session_->SetClockOffset(kFiveHours));
  const qint64 server = session_->BusNameOwnerPid(COGITRON_BUS_NAME);
  EXPECT_TRUE(server != 0 && SharesTheClock(server)) << "the server started by the bus does not share the clock";
  // The processes of the session are found, the one the bus started too.
  EXPECT_EQ(session_->ProcessesRunning(COGITRON_EXE), std::vector<qint64>{server});
  trainer = session_->Launch(CLAVITO_EXE);
  ASSERT_NE(trainer, nullptr);
  EXPECT_EQ(session_->ProcessesRunning(CLAVITO_EXE), std::vector<qint64>{trainer->Pid()});
  ASSERT_NO_FATAL_FAILURE(AnswerStartQuestion());
  const WindowId main = FocusWindow(kTrainerTitle);
  ASSERT_NE(main, 0u);
  // The loaded rows, at once: "Impostors" and "Launch Learning" on, the status line shown.
  const std::optional<WindowControls> loaded = session_->Controls().WaitFor(
      kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton); }, 0,
      10s);
  EXPECT_TRUE(loaded.has_value()) << "the second sitting's start does not offer the loaded rows; latest: "
                                  << session_->Controls().Latest(kTrainerTitle).value_or(WindowControls{}).Describe();
  const QImage statusAtStart = StatusLine(main);
  EXPECT_TRUE(WaitUntil([&] { return ShowsText(StatusLine(main)); }, 10s)) << "the status line is empty";
  Shot("second-sitting-start", main);
  EXPECT_TRUE(InternalErrors().empty()) << InternalErrors().front().Describe();

  // The user's rows of another day: the status line follows.
  ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
  const std::vector<const RealTyping*> secondDay = Rows(kUser, 0, kSecondSittingRows, 2);
  ASSERT_EQ(secondDay.size(), kSecondSittingRows);
  size_t word = 0;
  ASSERT_NO_FATAL_FAILURE(AddTrainerRows(secondDay, &word));
  EXPECT_NE(StatusLine(main), statusAtStart) << "the status line did not change with the words";
  Shot("second-sitting-words", main);
  const QImage screenBefore = session_->Display().Capture();
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(LaunchLearning(), "Good !"));
  const WindowId rhythm = WaitForRhythmWindow(screenBefore);
  ASSERT_NE(rhythm, 0u);
  ShotOfWindows("second-sitting-learned", {main, rhythm});
  const std::vector<recognition::Sitting> afterSecond = Sittings();
  ASSERT_EQ(afterSecond.size(), 2u) << "the second start was not a sitting of its own";
  EXPECT_EQ(afterSecond[1].rows, int(kSecondSittingRows));
  EXPECT_NEAR(double(afterSecond[1].started - afterSecond[0].started),
              double(std::chrono::seconds(kFiveHours).count()), 30 * 60)
      << "the sittings are not five hours apart on the programs' clock";

  // The logins: the user's typings of the second day not recorded and of a third day; the
  // login impostors'.
  std::vector<const RealTyping*> userTypings = Rows(kUser, kSecondSittingRows, 100, 2);
  const std::vector<const RealTyping*> thirdDay = Rows(kUser, 0, 100, 3);
  userTypings.insert(userTypings.end(), thirdDay.begin(), thirdDay.end());
  std::vector<const RealTyping*> impostorTypings;
  for (const std::string& impostor : kLoginImpostors) {
    const std::vector<const RealTyping*> rows = Rows(impostor, 0, 100);
    impostorTypings.insert(impostorTypings.end(), rows.begin(), rows.end());
  }
  std::string scores;
  const std::optional<LoginPlan> refused = PlanFrom(impostorTypings, false, &scores);
  const std::optional<LoginPlan> granted = PlanFrom(userTypings, true, &scores);
  std::printf("scores of the typings to try:\n%s", scores.c_str());
  ASSERT_TRUE(refused.has_value()) << "the impostors' typings give no refused login; scores:\n" << scores;
  ASSERT_TRUE(granted.has_value()) << "the user's typings give no granted login; scores:\n" << scores;
  refused_ = *refused;
  granted_ = *granted;
  std::printf("%s\n%s\n", refused_.Describe().c_str(), granted_.Describe().c_str());

  // 3. `scribio notes.txt`: the impostor leaves at the first "Not sure yet" with "Close".
  const QString notes = session_->Path("home/notes.txt");
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(kNotes.data(), qint64(kNotes.size())), qint64(kNotes.size()));
  }
  Program* editor = session_->Launch(SCRIBIO_EXE, {notes});
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(FocusWindow(kLoginTitle), 0u);
  ASSERT_NO_FATAL_FAILURE(UseThresholdOf(refused_));
  ASSERT_NO_FATAL_FAILURE(LogInByTypings(refused_, "impostor-not-sure", false, 1));
  const std::optional<WindowControls> unsure = session_->Controls().Latest(kLoginTitle);
  ASSERT_TRUE(unsure.has_value());
  ASSERT_NO_FATAL_FAILURE(Click(*unsure, kLaunchButton));  // "Close"
  EXPECT_EQ(editor->WaitForExit(kEndWait), std::optional<int>(0)) << "Close did not end the editor";
  EXPECT_EQ(LoginTries(), kTriesAfterOneRefusal) << "the login left at \"Not sure yet\" was not counted";

  // The user's login: granted, notes.txt opens.
  editor = session_->Launch(SCRIBIO_EXE, {notes});
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(FocusWindow(kLoginTitle), 0u);
  ASSERT_NO_FATAL_FAILURE(UseThresholdOf(granted_));
  ASSERT_NO_FATAL_FAILURE(LogInByTypings(granted_, "user-not-sure", false));
  std::optional<WindowId> document = session_->Display().WaitForWindow("notes.txt", 15s);
  if (!document) {
    ADD_FAILURE() << "notes.txt, handed to the editor, did not open after the grant";
    Shot("granted-without-notes");
    const WindowId first = FocusWindow(kFirstDocumentTitle);
    ASSERT_NE(first, 0u);
    ASSERT_NO_FATAL_FAILURE(Open(first, notes.toStdString()));  // so that the week goes on
    document = session_->Display().WaitForWindow("notes.txt");
    ASSERT_TRUE(document.has_value());
  }
  EXPECT_FALSE(session_->Display().FindWindow(kLoginTitle).has_value()) << "the login window stayed";
  EXPECT_EQ(LoginTries(), kTriesAfterAGrant);
  ASSERT_EQ(session_->Display().Focus(*document), platform::B_OK);
  Shot("notes-opened", *document);

  // 4. Another program changes notes.txt; the user's edit, saved over it, asks first.
  {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(kOtherProgramsLine.data(), qint64(kOtherProgramsLine.size())),
              qint64(kOtherProgramsLine.size()));
  }
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "End"), platform::B_OK);
  ASSERT_EQ(session_->Keys().Type(kUsersEdit), platform::B_OK);
  Shot("notes-edited", *document);
  const std::optional<Alert> cancelled = SaveOver(*document, notes.toStdString(), "save-over-change");
  if (!cancelled) {
    ADD_FAILURE() << "saving over the changed file did not ask; the file now holds: " << FileText(notes);
  } else {
    EXPECT_NE(cancelled->Button("Cancel"), nullptr) << cancelled->Describe();
    EXPECT_NE(cancelled->Button("Save anyway"), nullptr) << cancelled->Describe();
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(*cancelled, "Cancel"));
    EXPECT_EQ(FileText(notes), kNotes + kOtherProgramsLine) << "Cancel wrote the file";
    const std::optional<Alert> again = SaveOver(*document, notes.toStdString(), "save-anyway");
    ASSERT_TRUE(again.has_value()) << "the second save over the changed file did not ask";
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(*again, "Save anyway"));
    EXPECT_TRUE(WaitUntil([&] { return FileText(notes) == kNotes + kUsersEdit; }, 10s))
        << "Save anyway did not write the edit; the file holds: " << FileText(notes);
  }
  Shot("notes-saved", *document);

  // 5. Ctrl+Q ends the editor, Ctrl+W the trainer; nothing of them is left.
  ASSERT_NO_FATAL_FAILURE(EndWithChord(editor, "notes.txt", "q", "editor-not-ended"));
  ASSERT_NO_FATAL_FAILURE(EndWithChord(trainer, kTrainerTitle, "w", "trainer-not-ended"));
  EXPECT_TRUE(session_->ProcessesRunning(SCRIBIO_EXE).empty()) << "an editor process is left";
  EXPECT_TRUE(session_->ProcessesRunning(CLAVITO_EXE).empty()) << "a trainer process is left";
  EXPECT_TRUE(WaitUntil([&] { return !session_->BusNameOwned(CLAVITO_BUS_NAME); }, kEndWait))
      << "the trainer's bus name is still owned";
  EXPECT_TRUE(InternalErrors().empty()) << InternalErrors().front().Describe();
  Shot("week-ended");
}

}  // namespace
}  // namespace e2e

// The three programs as a person meets them, in real windows under Xvfb: the trainer learns one
// person's typing rhythm against two impostors and tests it; the editor lets that person in
// and nobody else; a document saved without an edit keeps its bytes; without a trained network
// the editor offers the trainer and quits.
// Every key is a real press and release sent with the timing this file chooses.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <random>
#include <string>
#include <vector>

#include "harness/e2e_fixture.h"
#include "scenario_fixture.h"

namespace e2e {
namespace {

TEST_F(Scenario, TheTrainerLearnsTheUserAndTheEditorLetsOnlyTheUserIn) {
  // 1. The trainer, with an empty store, starts the server by its name and asks what to do.
  ASSERT_NE(session_->Launch(CLAVITO_EXE), nullptr);
  const Alert question = ExpectAlert(kTrainerQuestion);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(question.window));
  Shot("trainer-question", question.window);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(question, "Record typing styles"));
  EXPECT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME)) << "the trainer did not start the server";
  const WindowId trainer = FocusWindow(kTrainerTitle);
  ASSERT_NE(trainer, 0u);
  WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Find(kWordField) != nullptr; });

  // 2. The user types each word four times, the impostors each word twice.
  for (int round = 0; round < 4; ++round) {
    for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, kUser));
  }
  Shot("trainer-user-words", trainer);
  const WindowControls enrolled = WaitForControls(kTrainerTitle, [](const WindowControls& c) {
    return c.Enabled(kImpostorBox) && c.Enabled(kLaunchButton);
  });
  ASSERT_TRUE(ClickAndWaitForTick(session_->Display(), enrolled, kImpostorBox))
      << "\"Impostors\" did not get its tick: " << enrolled.Describe();
  ASSERT_NO_FATAL_FAILURE(FocusWordField(kTrainerTitle));
  for (const Typist* impostor : {&kSlowImpostor, &kRollingImpostor}) {
    for (int round = 0; round < 2; ++round) {
      for (const std::string& word : kWords) ASSERT_NO_FATAL_FAILURE(AddTrainerWord(word, *impostor));
    }
  }
  Shot("trainer", trainer);

  const WindowControls full = WaitForControls(kTrainerTitle, [](const WindowControls& c) { return c.Enabled(kLaunchButton); });
  ASSERT_EQ(full.Find(kLaunchButton)->label, "Launch Learning");
  const Alert learned = LaunchLearningUntilLearned(full);
  ASSERT_EQ(learned.text, kLearned);
  EXPECT_EQ(learned.title, kAlertTitle);
  Shot("trainer-learned");
  const QImage beforeRhythm = session_->Display().Capture();
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(learned, "Good !"));
  // Then the "Rhythm" window, beside the trainer, shows the typings key by key.
  const WindowId rhythm = WaitForRhythmWindow(beforeRhythm);
  ASSERT_NE(rhythm, 0u);
  const QImage rhythmBeforeTest = session_->Display().Capture(rhythm);

  // The test phase: the user is recognised, an impostor is not.
  ASSERT_NO_FATAL_FAILURE(TestInTrainer("pinecrest", kUser, kGranted, "Good Boy !"));
  // The user's test typing is drawn over the book's, with its score against the threshold.
  EXPECT_TRUE(WaitUntil([&] { return session_->Display().Capture(rhythm) != rhythmBeforeTest; }, 10s))
      << "the Rhythm window did not show the test";
  Shot("trainer-rhythm", rhythm);
  ASSERT_NO_FATAL_FAILURE(TestInTrainer("riverbend", kSlowImpostor, kDenied, "OK !"));
  ASSERT_NO_FATAL_FAILURE(TestInTrainer("tangerine", kRollingImpostor, kDenied, "OK !"));

  // 3. The editor: the presence check finds the network; an impostor is refused, the user
  // gets the first document.
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  const WindowId login = FocusWindow(kLoginTitle);
  ASSERT_NE(login, 0u);
  size_t mark = session_->Controls().Count();
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSlowImpostor, "scribio-login"));
  const Alert refused = ExpectAlert(kDenied);
  Shot("scribio-refused");
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(refused, "OK !"));
  // Ready again: the field usable, "Login" waiting for a letter.
  WaitForControls(
      kLoginTitle, [](const WindowControls& c) { return c.Enabled(kWordField) && !c.Enabled(kAddButton); }, mark);

  ASSERT_NO_FATAL_FAILURE(LogIn("pinecrest", kUser));
  const WindowId document = FocusWindow(kFirstDocumentTitle);
  ASSERT_NE(document, 0u);
  EXPECT_FALSE(session_->Display().FindWindow(kLoginTitle).has_value()) << "the login window stayed";

  const std::string text = "Typed by the one who trained Clavito.";
  ASSERT_EQ(session_->Keys().Type(text), platform::B_OK);
  Shot("scribio", document);

  // "Save as..." from the File menu, into the save dialog's file name field.
  const QString saved = session_->Path("home/note.txt");
  ASSERT_NO_FATAL_FAILURE(SaveAs(document, saved.toStdString()));
  const std::optional<WindowId> renamed = session_->Display().WaitForWindow("note.txt");
  ASSERT_TRUE(renamed.has_value()) << "the document window did not take the file's name";
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << saved.toStdString();
  EXPECT_EQ(file.readAll().toStdString(), text);

  // Quit (Ctrl+Q): the editor ends; nothing asks, the text is saved.
  ASSERT_EQ(session_->Display().Focus(*renamed), platform::B_OK);
  ASSERT_EQ(session_->Keys().PressWith("Control_L", "q"), platform::B_OK);
  EXPECT_TRUE(session_->Display().WaitUntilGone(*renamed));
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
}

// The editor's tests' synthetic typist (tests/editor/synthetic_typist.h), whose network the
// trainer stand-in has the server learn: holds about 90 ms, gaps about 120 ms.
constexpr Typist kSyntheticUser{"synthetic user", 90, 120, 2};

// A document with Windows line ends and no-break spaces, opened after the login and saved
// unedited through "Save as…": the new file holds the very same bytes.
TEST_F(Scenario, ADocumentSavedWithoutAnEditKeepsItsLineEndsAndNoBreakSpaces) {
  const std::string prices =
      "Prix\u00a0: 10\u00a0\u20ac\r\nPrix\u00a0: 20\u00a0\u20ac\r\nTotal\u00a0: 30\u00a0\u20ac\r\n";
  const QString original = session_->Path("home/prix.txt");
  QFile file(original);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(prices.data(), qint64(prices.size())), qint64(prices.size()));
  file.close();

  ASSERT_NE(session_->Launch(COGITRON_EXE), nullptr);
  ASSERT_TRUE(session_->WaitForBusName(COGITRON_BUS_NAME));
  Program* trainer = session_->Launch(TRAINER_STAND_IN_EXE);
  ASSERT_NE(trainer, nullptr);
  ASSERT_EQ(trainer->WaitForExit(), std::optional<int>(0)) << "the network was not learned";

  // Documents open only after the login, through "Open…" of the first window.
  ASSERT_NE(session_->Launch(SCRIBIO_EXE), nullptr);
  ASSERT_NO_FATAL_FAILURE(LogIn("riverbend", kSyntheticUser));
  const WindowId first = FocusWindow(kFirstDocumentTitle);
  ASSERT_NE(first, 0u);
  ASSERT_NO_FATAL_FAILURE(Open(first, original.toStdString()));
  const WindowId document = FocusWindow("prix.txt");
  ASSERT_NE(document, 0u);
  Shot("scribio-prices", document);

  const QString copy = session_->Path("home/copy.txt");
  ASSERT_NO_FATAL_FAILURE(SaveAs(document, copy.toStdString()));
  ASSERT_TRUE(session_->Display().WaitForWindow("copy.txt").has_value())
      << "the document window did not take the new file's name";
  QFile saved(copy);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << copy.toStdString();
  EXPECT_EQ(saved.readAll().toStdString(), prices);
}

// 4. The editor with an empty store offers to start the trainer and quits, whatever the
// answer; "Yes" starts the trainer by its name.
struct OfferAnswer {
  const char* button;
  bool trainerStarts;
};

void PrintTo(const OfferAnswer& answer, std::ostream* out) { *out << answer.button; }

class EditorWithoutNetwork : public Scenario, public ::testing::WithParamInterface<OfferAnswer> {};

TEST_P(EditorWithoutNetwork, OffersTheTrainerAndQuits) {
  Program* editor = session_->Launch(SCRIBIO_EXE);
  ASSERT_NE(editor, nullptr);
  const Alert offer = ExpectAlert(kNoNetwork);
  EXPECT_EQ(offer.title, kAlertTitle);
  ASSERT_TRUE(session_->Display().WaitUntilViewable(offer.window));
  Shot("offer", offer.window);
  ASSERT_NO_FATAL_FAILURE(AnswerAlert(offer, GetParam().button));
  EXPECT_EQ(editor->WaitForExit(), std::optional<int>(0));
  if (GetParam().trainerStarts) {
    // The trainer, started by the bus, asks its start-up question.
    const Alert question = ExpectAlert(kTrainerQuestion);
    ASSERT_TRUE(session_->Display().WaitUntilViewable(question.window));
    Shot("trainer-started", question.window);
    // Answered, the trainer runs its event loop and ends with the session's bus.
    ASSERT_NO_FATAL_FAILURE(AnswerAlert(question, "Record typing styles"));
    EXPECT_TRUE(session_->Display().WaitForWindow(kTrainerTitle).has_value());
  } else {
    EXPECT_EQ(session_->Alerts().All().size(), 1u) << "something was shown after the editor quit";
    EXPECT_FALSE(session_->Display().FindWindow(kTrainerTitle).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, EditorWithoutNetwork,
                         ::testing::Values(OfferAnswer{"No", false}, OfferAnswer{"Yes", true}),
                         [](const ::testing::TestParamInfo<OfferAnswer>& info) {
                           return std::string(info.param.button);
                         });

}  // namespace
}  // namespace e2e

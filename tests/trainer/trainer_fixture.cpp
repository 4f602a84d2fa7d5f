/*
 * Plays the person at the keyboard for a trainer that talks to a running server, all on the thread
 * that runs the Qt event loop. A test's body is queued before the application starts and runs
 * inside its loop, so each wait here has to pump events itself. The typing helpers share one
 * simulated clock that only moves forward, and the alert responder fills the list that the waits
 * and checks read. The application pointer is set only while the application runs, so the window
 * and view accessors work only from within a body.
 */
#include "trainer_fixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "platform/gui/test_keys.h"
#include "platform/gui/window.h"
#include "platform/core/query.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/practice_words.h"

namespace trainer_test {

void TrainerTest::SetUp() {
  ASSERT_TRUE(server_.Start());
  // The trainer's presence check looks where this server stores its networks.
  platform::SetQueryDirectory(server_.StoreDirectory());
  // The alert is recorded before the hook runs, so a hook already finds it in `alerts_`. The value
  // returned is the index of the button pressed; alerts other than the two questions get button 0.
  previous_ = platform::gui::Alert::SetResponder([this](const platform::gui::AlertContent& alert) {
    alerts_.push_back(alert);
    if (while_alert_shown_) while_alert_shown_(alert);
    if (alert.text == trainer::kStartQuestion) return start_choice_;
    if (alert.text == trainer::kClearQuestion) return clear_choice_;
    return int32_t(0);
  });
}

// The responder holds `this`, so the earlier one has to be back in place before the fixture is
// destroyed.
void TrainerTest::TearDown() {
  platform::gui::Alert::SetResponder(previous_);
  platform::SetQueryDirectory("");
  server_.Stop();
}

bool TrainerTest::Started(const trainer::ClavApp& app) {
  if (!app.LaunchDone() || !SawAlert(trainer::kStartQuestion)) return false;
  Settle();  // what the answer posted
  return true;
}

// The zero timer fires once `app.Run()` turns the loop. A failed ASSERT in `body` returns only
// from `body`, so `Quit` is still reached and `Run` can end.
void TrainerTest::RunTrainer(const std::function<void()>& body) {
  trainer::ClavApp app(SettingsPath(), ProfilePath());
  app_ = &app;
  QTimer::singleShot(0, [&] {
    if (WaitFor([&] { return Started(app); })) body();
    else ADD_FAILURE() << "the server's launch gave no result, or the start-up question was not asked";
    app.Quit();
  });
  EXPECT_EQ(app.Run(), 0);
  app_ = nullptr;
}

// The guard starts only after `body` returned, so its 60 s do not include the start or the body.
// It is declared after `app` and so destroyed before it: the timeout cannot reach an application
// that is gone.
bool TrainerTest::RunTrainerUntilItEnds(const std::function<void()>& body) {
  trainer::ClavApp app(SettingsPath(), ProfilePath());
  app_ = &app;
  bool ended = true;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    ended = false;
    app.Quit();
  });
  QTimer::singleShot(0, [&] {
    if (WaitFor([&] { return Started(app); })) body();
    else ADD_FAILURE() << "the server's launch gave no result, or the start-up question was not asked";
    guard.start(60000);
  });
  EXPECT_EQ(app.Run(), 0);
  app_ = nullptr;
  return ended;
}

// Both paths lie in the fixture's temporary folder, so several runs within one test find the same
// files, and another test starts without them.
std::string TrainerTest::SettingsPath() const {
  return home_.filePath("config/clavito/settings").toStdString();
}

std::string TrainerTest::ProfilePath() const {
  return home_.filePath("data/clavito/user.profile").toStdString();
}

// Handling one message may post the next, hence many rounds instead of one. It does not wait for
// work still going on in another thread or process; that needs `WaitFor`.
void TrainerTest::Settle() {
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// `done` is asked before any event is handled, so a condition that already holds returns at once.
// The 10 ms limit keeps a steady stream of events from putting off the next check.
bool TrainerTest::WaitFor(const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The times are only written into the key events; nothing sleeps. With 80 ms held and 120 ms
// between, three letters from 1000000 are pressed at 1000000, 1000200 and 1000400. The last
// release is at 1000480 and the result is 1000600, the last gap included.
quint64 TrainerTest::Type(const std::string& word, quint64 startMs, Rhythm rhythm) {
  quint64 t = startMs;
  for (char letter : word) {
    platform::gui::test::TypeKey(View().WordField(), QChar(letter), t, t + rhythm.holdMs);
    t += rhythm.holdMs + rhythm.gapMs;
  }
  Settle();
  return t;
}

void TrainerTest::PressEnter(quint64 atMs) {
  platform::gui::test::SendKeyDown(View().WordField(), Qt::Key_Return, "\r", atMs);
  platform::gui::test::SendKeyUp(View().WordField(), Qt::Key_Return, "\r", atMs + 50);
  Settle();
}

void TrainerTest::AddWord(const std::string& word, Rhythm rhythm) {
  clock_ms_ = Type(word, clock_ms_, rhythm);
  PressEnter(clock_ms_);
  // Keeps key times rising from word to word: after an Enter at 1000600, released at 1000650, the
  // next word starts at 1001600.
  clock_ms_ += 1000;
}

void TrainerTest::AddRound(Rhythm rhythm) {
  for (const char* word : typing::kPracticeWords) AddWord(word, rhythm);
}

void TrainerTest::Click(platform::gui::CheckBox* box) {
  // As the user's click: Qt toggles it, then the control invokes its message.
  static_cast<QAbstractButton*>(box->Widget())->click();
  Settle();
}

void TrainerTest::ClickImpostor() { Click(View().ImpostorCheckBox()); }

void TrainerTest::Launch() {
  View().LaunchButton()->Click();
  // Lets the click take effect first. Otherwise the wait below could see no request pending yet
  // and return before the launch had begun.
  Settle();
  WaitFor([&] { return !View().RequestPending(); });
  Settle();
}

void TrainerTest::TypeSmallBook() {
  AddRound(kUser);
  ClickImpostor();
  AddWord(typing::word1, kImpostor);
  AddWord(typing::word2, kImpostor);
}

// Each attempt looks only at alerts from index `before` on, so the answer to an earlier learning
// is not taken for this one's. `said` builds its iterators afresh at each call, because alerts
// arriving during the wait can reallocate the vector.
bool TrainerTest::LaunchLearning() {
  for (int learning = 0; learning < kMostLearnings; ++learning) {
    const std::size_t before = alerts_.size();
    const auto said = [&](const char* text) {
      return std::any_of(alerts_.begin() + std::ptrdiff_t(before), alerts_.end(),
                         [&](const platform::gui::AlertContent& a) { return a.text == text; });
    };
    Launch();
    if (!WaitFor([&] { return said(trainer::LearningOK) || said(protocol::ERR_NOT_CONVERGED); }))
      return false;
    if (said(trainer::LearningOK)) return true;
    alerts_.erase(std::remove_if(alerts_.begin() + std::ptrdiff_t(before), alerts_.end(),
                                 [](const platform::gui::AlertContent& a) {
                                   return a.text == protocol::ERR_NOT_CONVERGED;
                                 }),
                  alerts_.end());
    // The failed learning started at this second at the latest.
    const std::time_t answered = std::time(nullptr);
    // `std::time` counts whole seconds, so a relaunch within the same second would start from the
    // same weights and fail again. Answered in second 1000, the next attempt waits for 1001.
    if (!WaitFor([&] { return std::time(nullptr) > answered; })) return false;
  }
  return false;
}

bool TrainerTest::LearnSmallBook() {
  TypeSmallBook();
  return LaunchLearning();
}

void TrainerTest::TypeAdaptiveBook() {
  // Rounds a little apart, as a person types: the user's rows must not all be the same.
  for (Rhythm rhythm : {Rhythm{78, 124}, Rhythm{82, 117}, Rhythm{80, 121}}) AddRound(rhythm);
  ClickImpostor();
  // Two rhythms over three words give six impostor rows beside the nine of the user.
  for (Rhythm rhythm : {Rhythm{210, 30}, Rhythm{190, 45}}) AddRound(rhythm);
}

// The adaptive item must be marked before the call. A failed ASSERT leaves only this function, so
// a caller that must stop too has to check for the fatal failure.
void TrainerTest::LearnAdaptively() {
  ASSERT_TRUE(Window().AdaptiveItem()->IsMarked());
  TypeAdaptiveBook();
  ASSERT_TRUE(LaunchLearning()) << ::testing::PrintToString(AlertTexts());
  EXPECT_FALSE(SawAlert(std::string(trainer::kProfileNotSaved)));
}

void TrainerTest::AcknowledgeRequest(trainer::RequestKind kind,
                                     std::vector<std::vector<double>> vectors) {
  // The request is noted as in flight before its outcome is posted, so the outcome finds a request
  // it belongs to.
  App().Session().Request().Sent(kind, std::move(vectors));
  SendOutcome(kind == trainer::RequestKind::kThink ? trainer::kTestSent : trainer::kLearnSent,
              platform::B_OK);
}

void TrainerTest::SendOutcome(uint32_t what, platform::status_t status) {
  platform::Message outcome =
      status == platform::B_OK ? protocol::EncodeAcknowledgement() : platform::Message();
  // Set after the encoding, which brings a message with its own contents: the acknowledgement's
  // fields stay, but the message arrives under the outcome's code. A failed send carries just the
  // code and the status.
  outcome.what = what;
  outcome.AddInt32(platform::kOutcomeStatusField, status);
  App().PostMessage(std::move(outcome), &App().Session().Request());
  Settle();
}

std::vector<std::string> TrainerTest::AlertTexts() const {
  std::vector<std::string> texts;
  for (const auto& alert : alerts_) texts.push_back(alert.text);
  return texts;
}

// Compares the whole text, so part of an alert's text does not match.
bool TrainerTest::SawAlert(const std::string& text) const {
  for (const auto& alert : alerts_)
    if (alert.text == text) return true;
  return false;
}

// The pointer leads into `alerts_` and is good only until the list next changes; pumping events
// can add an alert.
const platform::gui::AlertContent* TrainerTest::LastAlert() const {
  return alerts_.empty() ? nullptr : &alerts_.back();
}

std::string TrainerTest::ServerTeam() {
  return platform::roster::OwnerOf(protocol::COGITRON_SIG);
}

}  // namespace trainer_test

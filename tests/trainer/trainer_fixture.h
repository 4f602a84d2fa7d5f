#pragma once
// A trainer window on a private bus with a server: the real cogitron (a store of its own)
// and the real ClavApp, its windows and view, run inside the application's event loop.
// Alerts are answered by a responder that records them; keys go through the real word
// field with chosen times.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/alert.h"
#include "platform/bus/message_filter.h"
#include "server_harness.h"
#include "trainer/clav_app.h"

namespace trainer_test {

// How a typist types: every key held `holdMs`, the next one pressed `gapMs` after the
// previous release.
struct Rhythm {
  quint64 holdMs;
  quint64 gapMs;
};
inline constexpr Rhythm kUser{80, 120};
inline constexpr Rhythm kImpostor{210, 30};

// Records the messages of one code that reach a handler, and lets them go on.
class MessageRecorder : public platform::MessageFilter {
 public:
  MessageRecorder(uint32_t what, std::vector<platform::Message>* seen)
      : MessageFilter(what), seen_(seen) {}
  platform::filter_result Filter(platform::Message* message, platform::Handler**) override {
    seen_->push_back(*message);
    return platform::B_DISPATCH_MESSAGE;
  }

 private:
  std::vector<platform::Message>* seen_;
};

class TrainerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the trainer; `body` runs inside its event loop once the server's launch has given
  // its result and the start-up question was answered, and the trainer quits after it.
  void RunTrainer(const std::function<void()>& body);
  // Runs the trainer as RunTrainer does, but after `body` (which closes it) lets it end by
  // itself. False when it had not ended 60 s after `body`: it is then made to quit.
  bool RunTrainerUntilItEnds(const std::function<void()>& body);

  trainer::ClavApp& App() { return *app_; }
  trainer::ClavWindow& Window() { return *app_->MainWindow(); }
  trainer::ClavView& View() { return *app_->MainWindow()->View(); }

  // Handles what is queued now (every looper's messages, one after the other).
  void Settle();
  // Runs the event loop until `done` holds; false after 60 s (a hang guard).
  bool WaitFor(const std::function<bool()>& done);

  // Types `word` into the word field: letter i pressed at start + i * (hold + gap).
  // Gives the time after the last release.
  quint64 Type(const std::string& word, quint64 startMs, Rhythm rhythm = kUser);
  void PressEnter(quint64 atMs);
  // Types `word`, presses Enter and lets the view and window handle it.
  void AddWord(const std::string& word, Rhythm rhythm = kUser);
  // Each practice word once, in order.
  void AddRound(Rhythm rhythm = kUser);
  // Clicks a check box as the user would (a disabled one ignores it).
  void Click(platform::gui::CheckBox* box);
  void ClickImpostor();
  // Clicks the launch button and waits until its request's outcome came back.
  void Launch();
  // Launches the learning of the book and waits for its answer. The server draws a learning's
  // first weights from the second it starts, and from a rare second the learning does not
  // converge: such a learning is launched again in a later second, as its text tells a person
  // to, up to kMostLearnings times, and its alert is taken off alerts_. True once the learning
  // was said to be finished ("Learning phase finished !").
  bool LaunchLearning();
  static constexpr int kMostLearnings = 5;
  // Three user words and two impostor words, learned by the server; the trainer is then in
  // the test phase. False when the server did not acknowledge and answer.
  bool LearnSmallBook();
  // One learning with the adaptive recogniser (its item ticked): the profile is enrolled.
  void LearnAdaptively();
  // The books they learn, typed and not launched (learning_seeds_test.cpp checks that every
  // seed of the server's initial weights learns them).
  void TypeSmallBook();
  void TypeAdaptiveBook();
  // Puts a request of `kind` in flight without sending it (a test names its vectors) and
  // hands the session its acknowledgement by the server's owner, as its send's outcome.
  void AcknowledgeRequest(trainer::RequestKind kind, std::vector<std::vector<double>> vectors = {});
  // Hands the session's conversation the outcome of the send of the request in flight
  // (`what`: kLearnSent or kTestSent) with `status`: on B_OK the server's acknowledgement.
  void SendOutcome(uint32_t what, platform::status_t status);

  // Texts of the alerts shown so far, in order.
  std::vector<std::string> AlertTexts() const;
  bool SawAlert(const std::string& text) const;
  const platform::gui::AlertContent* LastAlert() const;
  // The owner of the server's bus name.
  static std::string ServerTeam();

  // The trainer's settings and profile, in a folder of the test's own.
  std::string SettingsPath() const;
  std::string ProfilePath() const;

  // The server's launch gave its result and the start-up question was answered.
  bool Started(const trainer::ClavApp& app);

  server_test::ServerProcess server_;
  // Button index the start-up question and the clear question are answered with.
  int32_t start_choice_ = 1;  // "Record typing styles"
  int32_t clear_choice_ = 1;  // "Yes"
  std::vector<platform::gui::AlertContent> alerts_;
  // Runs while each alert is up, before the responder answers it (a modal alert's time on
  // screen, in which the other windows go on handling their messages).
  std::function<void(const platform::gui::AlertContent&)> while_alert_shown_;

 private:
  trainer::ClavApp* app_ = nullptr;
  QTemporaryDir home_;
  platform::gui::Alert::Responder previous_;
  quint64 clock_ms_ = 1000000;
};

}  // namespace trainer_test

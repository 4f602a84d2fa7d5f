/*
 * Runs the editor's application object inside the test process against a real server shared by a
 * whole suite. The suite's set-up starts the server and trains its network once; each test then
 * gets a fresh application whose alerts and file panels are answered from the fixture's fields. A
 * test hands its steps to RunApp, which executes them inside the event loop, and the waiting
 * helpers pump events from within those steps. Typed keys carry times from a clock the fixture
 * advances itself, so a rhythm does not depend on how fast the test runs.
 */
#include "editor_fixture.h"

#include "training_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "editor/clav_window.h"
#include "platform/gui/file_panel.h"
#include "platform/gui/test_keys.h"
#include "platform/gui/window.h"
#include "platform/bus/message_filter.h"
#include "platform/core/query.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace editor_test {

using platform::Message;

std::unique_ptr<server_test::ServerProcess> EditorOnBus::server_;

namespace {

// Copies every 'thok' the application receives, and lets it go on.
class AnswerRecorder : public platform::MessageFilter {
 public:
  // The vector is shared with the fixture, so the recorded answers outlive the application that
  // owns this filter.
  explicit AnswerRecorder(std::shared_ptr<std::vector<Message>> answers)
      : MessageFilter(protocol::MSG_THINK_OK), answers_(std::move(answers)) {}
  platform::filter_result Filter(Message* message, platform::Handler**) override {
    answers_->push_back(*message);
    return platform::B_DISPATCH_MESSAGE;
  }

 private:
  std::shared_ptr<std::vector<Message>> answers_;
};

}  // namespace

std::vector<std::string> AlertBook::Texts() const {
  std::vector<std::string> texts;
  for (const auto& alert : seen) texts.push_back(alert.text);
  return texts;
}

void EditorOnBus::SetUpTestSuite() {
  server_ = std::make_unique<server_test::ServerProcess>();
  ASSERT_TRUE(server_->Start());

  Message request;
  ASSERT_EQ(TrainingRequest(&request), platform::B_OK);

  server_test::Peer trainer(protocol::CLAVITO_SIG);
  ASSERT_TRUE(trainer.Start());
  const auto learned = server_test::LearnAgainUntilConverged(trainer, request);
  ASSERT_TRUE(learned.has_value());
  ASSERT_EQ(learned->what, protocol::MSG_LEARN_OK) << protocol::ErrorText(*learned);
}

void EditorOnBus::TearDownTestSuite() { server_.reset(); }

void EditorOnBus::EnrolAdaptive(const std::string& profile_path) {
  Message request;
  ASSERT_EQ(AdaptiveTrainingRequest(&request), platform::B_OK);
  {
    server_test::Peer trainer(protocol::CLAVITO_SIG);
    ASSERT_TRUE(trainer.Start());
    const auto learned = server_test::LearnAgainUntilConverged(trainer, request);
    ASSERT_TRUE(learned.has_value());
    ASSERT_EQ(learned->what, protocol::MSG_LEARN_OK) << protocol::ErrorText(*learned);
  }
  ASSERT_OK(SaveTrainingProfile(profile_path));
}

platform::Result<recognition::RecognitionProfile> EditorOnBus::SaveTrainingProfile(
    const std::string& path, std::optional<double> threshold) {
  // The namespace qualifier is needed: without it the name would find this member again and
  // recurse without end.
  return editor_test::SaveTrainingProfile(path, threshold);
}

std::string EditorOnBus::StoreDirectory() { return server_->StoreDirectory(); }

void EditorOnBus::SetUp() {
  ASSERT_NE(server_, nullptr);
  platform::SetQueryDirectory(StoreDirectory());
  // Both responders are in place before the application is made, and they read the fixture's
  // fields at each call, so a test may change the answer while it runs.
  platform::gui::Alert::SetResponder([this](const platform::gui::AlertContent& content) {
    alerts_.seen.push_back(content);
    return alerts_.answer ? alerts_.answer(content) : 0;
  });
  platform::gui::FilePanel::SetResponder([this](const platform::gui::FilePanelRequest&) {
    std::vector<std::string> chosen;
    // The swap empties the choices, so they serve one panel only; a later panel gets an empty list
    // unless the test fills them again.
    chosen.swap(panel_choices_);
    return chosen;
  });
  app_ = std::make_unique<editor::TextApp>(typing::CurrentProfilePath(),
                                           tries_.filePath("login-tries").toStdString());
  app_->AddFilter(std::make_unique<AnswerRecorder>(answers_));
}

void EditorOnBus::UseApp(std::unique_ptr<editor::TextApp> app) {
  app_.reset();
  platform::gui::Window::DestroyAll();
  app_ = std::move(app);
  // The recorder went with the old application, so the new one needs its own. It appends to the
  // same vector, after the answers already there.
  app_->AddFilter(std::make_unique<AnswerRecorder>(answers_));
}

void EditorOnBus::TearDown() {
  app_.reset();
  platform::gui::Window::DestroyAll();
  // The responders hold `this`, so they are cleared before the fixture goes away.
  platform::gui::Alert::SetResponder({});
  platform::gui::FilePanel::SetResponder({});
}

int EditorOnBus::RunApp(const std::function<void()>& body) {
  // The timer fires once Run is processing events. Capturing `body` by reference holds because Run
  // returns before this function does. A failed ASSERT inside `body` leaves only `body`, so Quit
  // still follows.
  QTimer::singleShot(0, [this, &body] {
    body();
    app_->Quit();
  });
  return app_->Run();
}

bool EditorOnBus::Until(const std::function<bool()>& done) {
  QElapsedTimer guard;
  guard.start();
  while (!done()) {
    if (guard.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void EditorOnBus::Drain() {
  // Handling one event may post another, hence several passes. It does not wait for timers that
  // are due later; use Until for those.
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool EditorOnBus::LoginReady() {
  return Until([this] {
    editor::ClavWindow* login = app_->LoginWindow();
    return login != nullptr && login->View()->State() == editor::LoginState::kReady;
  });
}

void EditorOnBus::TypeWord(const std::string& word, const Rhythm& rhythm) {
  const KeyTimes times = TimesOf(rhythm, clock_ms_);
  platform::gui::View* field = app_->LoginWindow()->View()->WordField();
  for (size_t k = 0; k < word.size() && k < 9; ++k)
    platform::gui::test::TypeKey(field, QChar(word[k]), times.down[k], times.up[k]);
  // The next typing starts 5 s after the ninth key's release, so two typings never overlap in
  // time.
  clock_ms_ = times.up[8] + 5000;
  Drain();
}

void EditorOnBus::PressLogin() {
  app_->LoginWindow()->View()->LoginButton()->Click();
}

bool EditorOnBus::LogIn() {
  if (!LoginReady()) return false;
  TypeWord("riverbend", UserRhythm());
  PressLogin();
  // The emptiness check must come before front(), which is undefined on an empty vector.
  return Until([this] { return app_->AccessGranted() && !DocumentWindows().empty() &&
                               DocumentWindows().front()->IsPlaced(); });
}

std::vector<editor::TextWindow*> EditorOnBus::DocumentWindows() {
  std::vector<editor::TextWindow*> windows;
  for (platform::gui::Window* window : platform::gui::Window::OpenWindows())
    if (auto* document = dynamic_cast<editor::TextWindow*>(window)) windows.push_back(document);
  return windows;
}

}  // namespace editor_test

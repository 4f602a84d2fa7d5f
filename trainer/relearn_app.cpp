#include "trainer/relearn_app.h"

#include <cstdio>

#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "typing/bus/lancement_app.h"
#include "typing/bus/server_send.h"

namespace trainer {

RelearnApp::RelearnApp(std::string profile_path) : Application(protocol::CLAVITO_SIG) {
  relearner_ = std::make_unique<Relearner>(
      std::move(profile_path),
      [this](RelearnOutcome outcome, const std::string& detail, const std::string&) {
        if (outcome == RelearnOutcome::kRelearned)
          End(kRelearnExitOk, {});
        else
          End(kRelearnExitFailed, std::string(RelearnOutcomeText(outcome)) +
                                      (detail.empty() ? "" : ": " + detail));
      },
      [](const std::string& line) { std::fprintf(stderr, "clavito --relearn: %s\n", line.c_str()); });
}

RelearnApp::~RelearnApp() {
  // The looper is null when the relearner was never added, as after the busy exit. Otherwise it
  // must be detached here, before the member is destroyed and leaves the looper with a dangling
  // handler.
  if (relearner_->Looper() != nullptr) RemoveHandler(relearner_.get());
}

void RelearnApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    End(kRelearnExitBusy, "another Clavito runs in this session");
    return;
  }
  AddHandler(relearner_.get());
  typing::RouteServerAnswers(*this, relearner_.get(), {protocol::MSG_LEARN_OK, protocol::MSG_ERROR});
  if (typing::LancementApp(platform::Messenger(this), kServerLaunched) != platform::B_OK)
    End(kRelearnExitNoServer, "Cogitron could not be started");
}

void RelearnApp::MessageReceived(platform::Message& message) {
  switch (message.what) {
    case kServerLaunched:
      ServerLaunched(message);
      break;
    default:
      Application::MessageReceived(message);
  }
}

void RelearnApp::ServerLaunched(const platform::Message& outcome) {
  if (!typing::LaunchSucceeded(outcome)) {
    End(kRelearnExitNoServer, "Cogitron could not be started");
    return;
  }
  const platform::Status started = relearner_->Start();
  // On success nothing ends here: the application keeps running until the relearner calls back.
  if (started.code() == platform::B_ENTRY_NOT_FOUND)
    End(kRelearnExitNoProfile, started.message());
  else if (!started.ok())
    End(kRelearnExitNoServer, started.message());
}

void RelearnApp::End(int status, const std::string& why) {
  // The status starts as kRelearnExitFailed, so a quit that bypasses End reports failure.
  exit_status_ = status;
  if (!why.empty()) std::fprintf(stderr, "clavito --relearn: %s\n", why.c_str());
  Quit();
}

}  // namespace trainer

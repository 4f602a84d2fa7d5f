#include "server/cogitron_app.h"

#include <string>

#include "platform/thread.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/job.h"
#include "server/learn_process.h"
#include "server/think_process.h"

namespace server {
namespace {
// The thread name of a job whose request names no application.
constexpr const char* kUnnamedJob = "cogitron-job";
}  // namespace

CogitronApp::CogitronApp()
    : platform::Application(protocol::COGITRON_SIG),
      store_(std::make_shared<NetworkStore>(protocol::StoreDirectory())) {}

void CogitronApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    PostMessage(platform::B_QUIT_REQUESTED);
    return;
  }
  if (store_->PrepareStore() != platform::B_OK) PostMessage(platform::B_QUIT_REQUESTED);
}

void CogitronApp::MessageReceived(platform::Message& message) {
  if (message.IsSourceWaiting()) {
    message.SendReply(protocol::EncodeAcknowledgement());
  }

  int32_t (*process)(Job) = nullptr;
  if (message.what == protocol::MSG_LEARN) {
    process = &LearnProcess;
  } else if (message.what == protocol::MSG_THINK) {
    process = &ThinkProcess;
  } else {
    platform::Application::MessageReceived(message);
    return;
  }

  std::string name;
  if (message.FindString(protocol::FIELD_SIGNATURE_APP, &name) != platform::B_OK) name = kUnnamedJob;
  Job job{message, message.ReturnAddress(), store_};
  // A thread that cannot be started drops the request: its sender has the acknowledgement.
  platform::SpawnDetachedThread(
      name, [process, job = std::move(job)]() mutable { return process(std::move(job)); });
}

}  // namespace server

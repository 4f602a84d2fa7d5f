#include "server/cogitron_app.h"

#include <unistd.h>

#include <string>

#include "platform/bus/roster.h"
#include "platform/core/thread.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "store/schema.h"
#include "server/diagnostic_output.h"
#include "server/job.h"
#include "server/job_bounds.h"
#include "server/learn_process.h"
#include "server/requester_notice.h"
#include "server/think_process.h"

namespace server {
namespace {
// The thread name of a job whose request names no application.
constexpr const char* kUnnamedJob = "cogitron-job";
}  // namespace

CogitronApp::CogitronApp()
    : platform::Application(protocol::COGITRON_SIG),
      store_(std::make_shared<store::NetworkStore>(store::StoreDirectory())),
      learning_jobs_(kMaxRunningLearningJobs, kMaxRunningJobsPerSender),
      thinking_jobs_(kMaxRunningThinkingJobs, kMaxRunningJobsPerSender),
      held_requests_(std::make_shared<RequestBudget>(kMaxHeldRequestBytes)) {
  // Nothing larger than a request can be is read off the bus.
  SetIncomingLimits({kMaxRequestBytes, kMaxRequestFields});
}

void CogitronApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    PostMessage(platform::B_QUIT_REQUESTED);
    return;
  }
  if (const platform::Status prepared = store_->PrepareStore(); !prepared.ok()) {
    ReportStoreNotPrepared(prepared.message());
    exit_code_ = kStoreNotPrepared;
    PostMessage(platform::B_QUIT_REQUESTED);
  }
}

bool CogitronApp::MakeStoreBeforeJoining() {
  // A second instance leaves the store alone; Run finds the name taken and ends it.
  if (!platform::roster::GetAppList(protocol::COGITRON_SIG).empty()) return true;
  // A store whose files cannot carry attributes would keep networks that are never found.
  platform::Status made = store_->MakeStoreDirectory();
  if (made.ok()) made = store_->ProbeAttributes();
  if (made.ok()) return true;
  ReportStoreNotPrepared(made.message());
  return false;
}

void CogitronApp::ReportStoreNotPrepared(const std::string& error) {
  const std::string text = "cogitron cannot prepare its network store: " + error;
  WriteWithoutWaiting(STDERR_FILENO, text + "\n");
  ShowNotification("Cogitron", text);
}

void CogitronApp::MessageReceived(platform::Message& message) {
  if (message.IsSourceWaiting()) {
    message.SendReply(protocol::EncodeAcknowledgement());
  }

  int32_t (*process)(Job) = nullptr;
  JobQueue* queue = nullptr;
  if (message.what == protocol::MSG_LEARN) {
    process = &LearnProcess;
    queue = &learning_jobs_;
  } else if (message.what == protocol::MSG_THINK) {
    process = &ThinkProcess;
    queue = &thinking_jobs_;
  } else {
    platform::Application::MessageReceived(message);
    return;
  }

  // Everything here is linear in the request's size: its memory is summed field by field,
  // and its fields are found through the message's index of names.
  const size_t bytes = HeldBytesOf(message);
  const int64_t work = ExpectedWorkOf(message);
  std::string name;
  if (message.FindString(protocol::FIELD_SIGNATURE_APP, &name) != platform::B_OK) name = kUnnamedJob;
  // The job takes the message over: the request is held once, until the job has decoded it.
  const platform::team_id sender = message.ReturnAddress();
  Job job{std::move(message), sender, store_, held_requests_};
  if (!held_requests_->TryHold(bytes)) {
    ReportError(ReplyTargetOf(job), protocol::ERR_SERVER_BUSY);
    return;
  }
  HeldBytes held(held_requests_, bytes);
  // A thread that cannot be started drops the request: its sender has the acknowledgement.
  // The request's bytes go back when the job has ended and its body is dropped. The job's
  // sender is its bus connection: the queue shares its slots between connections.
  queue->Submit(sender, work, name,
                [process, work, job = std::move(job), held = std::move(held)]() mutable {
                  (void)held;
                  int64_t done = work;
                  job.work_done = &done;
                  process(std::move(job));
                  return done;
                });
}

}  // namespace server

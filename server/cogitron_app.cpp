#include "server/cogitron_app.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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

// The answer about a connection's process, posted to the application by the bus thread.
constexpr uint32_t kProcessAnswered = platform::FourCC("Cpid");
constexpr const char* kConnectionField = "connection";
constexpr const char* kStatusField = "status";
constexpr const char* kPidField = "pid";
// How long the question about a connection's process waits for its answer.
constexpr platform::bigtime_t kProcessQuestionWait = 5'000'000;

}  // namespace

CogitronApp::CogitronApp()
    : platform::Application(protocol::COGITRON_SIG),
      store_(std::make_shared<store::NetworkStore>(store::StoreDirectory())),
      learning_jobs_(kMaxRunningLearningJobs, kMaxRunningJobsPerSender),
      thinking_jobs_(kMaxRunningThinkingJobs, kMaxRunningJobsPerSender),
      refusals_(1, 1),
      processes_([messenger = platform::Messenger(this)](const std::string& connection) {
        // Answered in the bus thread, handed to this one as a message.
        return platform::roster::AskProcessOf(
                   connection, kProcessQuestionWait,
                   [messenger, connection](platform::status_t status, uint32_t pid) {
                     platform::Message answer(kProcessAnswered);
                     answer.AddString(kConnectionField, connection);
                     answer.AddInt32(kStatusField, status);
                     answer.AddInt64(kPidField, int64_t(pid));
                     messenger.SendMessage(answer);
                   }) == platform::B_OK;
      }),
      held_requests_(std::make_shared<RequestBudget>(kMaxHeldRequestBytes)) {
  // Nothing larger than a request can be is read off the bus.
  SetIncomingLimits({kMaxRequestBytes, kMaxRequestFields});
}

void CogitronApp::ReadyToRun() {
  if (AnotherInstanceRuns()) {
    PostMessage(platform::B_QUIT_REQUESTED);
    return;
  }
  std::vector<std::string> repair_problems;
  if (const platform::Status prepared = store_->PrepareStore(&repair_problems); !prepared.ok()) {
    ReportStoreNotPrepared(prepared.message());
    exit_code_ = kStoreNotPrepared;
    PostMessage(platform::B_QUIT_REQUESTED);
  }
  // What the start-up repair left as it was serves on; the user hears of it.
  for (const std::string& problem : repair_problems) {
    WriteWithoutWaiting(STDERR_FILENO, "cogitron: " + problem + "\n");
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
  // Only this program posts the answers about processes; the bus carries none of them.
  if (message.what == kProcessAnswered) {
    platform::app_info self;
    (void)GetAppInfo(&self);
    if (!self.team.empty() && message.ReturnAddress() == self.team) ProcessAnswered(message);
    return;
  }
  if (message.IsSourceWaiting()) {
    message.SendReply(protocol::EncodeAcknowledgement());
  }
  if (message.what != protocol::MSG_LEARN && message.what != protocol::MSG_THINK) {
    platform::Application::MessageReceived(message);
    return;
  }

  // Everything here is linear in the request's size: its memory is summed field by field,
  // and its fields are found through the message's index of names.
  const size_t bytes = HeldBytesOf(message);
  const platform::team_id sender = message.ReturnAddress();
  if (!held_requests_->TryHold(bytes)) {
    // The refusal's sender check runs beside this thread; the request itself goes now.
    Job head{protocol::RequestHead(message), sender, store_, held_requests_};
    message = platform::Message();
    refusals_.Submit(sender, 1, "cogitron-refusal", [head = std::move(head)]() {
      ReportError(ReplyTargetOf(head), protocol::ERR_SERVER_BUSY);
      return int64_t(1);
    });
    return;
  }
  QueueJob(std::move(message), bytes);
}

void CogitronApp::QueueJob(platform::Message message, size_t bytes) {
  int32_t (*process)(Job) = message.what == protocol::MSG_LEARN ? &LearnProcess : &ThinkProcess;
  JobQueue* queue = message.what == protocol::MSG_LEARN ? &learning_jobs_ : &thinking_jobs_;
  const int64_t work = ExpectedWorkOf(message);
  const std::string name = protocol::PeekOwner(message).value_or(kUnnamedJob);
  // The job takes the message over: the request is held once, until the job has decoded it.
  // The request's bytes go back when the job has ended and its body is dropped.
  const platform::team_id sender = message.ReturnAddress();
  auto job = std::make_shared<Job>(Job{std::move(message), sender, store_, held_requests_});
  auto held = std::make_shared<HeldBytes>(held_requests_, bytes);
  // The queue shares its slots between the processes that send the jobs: it waits here
  // until the bus daemon has said which process the connection belongs to.
  processes_.WhenKnown(sender, [queue, process, work, name, job, held](const std::string& key) {
    // A thread that cannot be started drops the request: its sender has the acknowledgement.
    queue->Submit(key, work, name, [process, work, job, held]() mutable {
      int64_t done = work;
      Job taken = std::move(*job);
      job.reset();
      taken.work_done = &done;
      process(std::move(taken));
      held.reset();
      return done;
    });
  });
}

void CogitronApp::ProcessAnswered(const platform::Message& answer) {
  std::string connection;
  int32_t status = platform::B_ERROR;
  int64_t pid = 0;
  if (answer.FindString(kConnectionField, &connection) != platform::B_OK) return;
  (void)answer.FindInt32(kStatusField, &status);
  (void)answer.FindInt64(kPidField, &pid);
  processes_.Answered(connection, status == platform::B_OK && pid > 0
                                      ? std::optional<uint32_t>(uint32_t(pid))
                                      : std::nullopt);
}

}  // namespace server

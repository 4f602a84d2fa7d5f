#pragma once
// CogitronApp: the server's application object. It runs as a single instance, prepares the
// network store, acknowledges every request at once and hands learning and thinking requests
// to worker threads, so its message loop stays free while jobs run. At most a few jobs of
// each kind run at once, the others wait in fair shares between senders, and the requests held
// at once are bounded in bytes of memory (server/job_bounds.h, docs/bounds.md).
#include <memory>

#include "platform/bus/application.h"
#include "server/job_queue.h"
#include "server/sending_processes.h"
#include "store/network_store.h"

namespace server {

class CogitronApp : public platform::Application {
 public:
  CogitronApp();

  // Quits at once when another instance runs (the store is not touched); otherwise prepares
  // the store, and when that fails says why (standard error and a notification) and quits.
  void ReadyToRun() override;
  // Called before Run, while the server is not yet known by its name on the bus: unless
  // another instance owns that name, makes the store's directory and checks that it carries
  // attributes. When it cannot be made or carries none,
  // says why (as ReadyToRun does) and gives false; the server must then end without running,
  // so that a program that started it by name hears that the start failed.
  bool MakeStoreBeforeJoining();
  // What the process should end with once Run has ended: kStoreNotPrepared after a store that
  // could not be prepared, 0 otherwise.
  int ExitCode() const { return exit_code_; }
  static constexpr int kStoreNotPrepared = 2;
  // Acknowledges a waiting sender with 'rslt', then queues a job for 'less' and 'thin' (or,
  // when the requests held would pass their bound, answers 'boko' at once) and passes every
  // other code to the base.
  void MessageReceived(platform::Message& message) override;

 private:
  // Shared with every job: jobs may still run while the application object goes away.
  // Standard error and a notification: the store could not be prepared.
  void ReportStoreNotPrepared(const std::string& error);

  // Queues the job of `message` (held in `bytes` of the budget) for the process that sent it.
  void QueueJob(platform::Message message, size_t bytes);
  // The answer of the bus daemon about a connection's process, posted by the bus thread.
  void ProcessAnswered(const platform::Message& answer);

  std::shared_ptr<store::NetworkStore> store_;
  JobQueue learning_jobs_;
  JobQueue thinking_jobs_;
  // Refusals of requests beyond the budget: their sender check asks the bus daemon, which the
  // application's thread never waits for.
  JobQueue refusals_;
  SendingProcesses processes_;
  std::shared_ptr<RequestBudget> held_requests_;
  int exit_code_ = 0;
};

}  // namespace server

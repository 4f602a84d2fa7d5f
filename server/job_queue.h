#pragma once
// JobQueue: runs jobs on detached threads, at most a fixed number at once; the others wait in
// arrival order and start as running ones end. RequestBudget: the bytes of requests the
// server holds at once. Both may outlive the application object: the jobs hold on to them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class JobQueue {
 public:
  // At most `limit` (at least 1) jobs run at once.
  explicit JobQueue(int limit);

  // Starts `body` on a thread named `name` when fewer than the limit run, otherwise queues it
  // behind the jobs that wait. A thread that cannot be started drops its job.
  void Submit(std::string name, std::function<int32_t()> body);

  struct State;  // shared with the running jobs

 private:
  std::shared_ptr<State> state_;
};

// Shared by the dispatcher and the jobs (std::shared_ptr): a job gives its bytes back when it
// ends, also after the application object has gone.
class RequestBudget {
 public:
  explicit RequestBudget(size_t limit) : limit_(limit) {}

  // Holds `bytes` of the budget when they fit; false, and nothing held, when they do not.
  bool TryHold(size_t bytes);
  void Release(size_t bytes);

 private:
  std::mutex mutex_;
  size_t held_ = 0;
  const size_t limit_;
};

// Bytes held of a budget, given back when the last copy of it goes.
class HeldBytes {
 public:
  HeldBytes(std::shared_ptr<RequestBudget> budget, size_t bytes)
      : release_(new size_t(bytes), [budget](size_t* held) {
          budget->Release(*held);
          delete held;
        }) {}

 private:
  std::shared_ptr<size_t> release_;
};

}  // namespace server

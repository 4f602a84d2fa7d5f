#pragma once
// JobQueue: runs jobs on detached threads, at most a fixed number at once, and shares the
// slots fairly between the programs that send them: each sender runs at most a few of its
// jobs at once, and when a slot frees the next job is taken from the sender that runs the
// fewest now, then from the one whose jobs did the least work so far (oldest first among
// equals). A sender that floods the server therefore delays another's request by one of its
// jobs at most. RequestBudget: the bytes of requests the server holds at once. Both may
// outlive the application object: the jobs hold on to them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace server {

// A job's body gives the work it did, in the units of its estimate (link updates); the
// queue charges it to the sender in place of the estimate.
using JobBody = std::function<int64_t()>;

class JobQueue {
 public:
  // At most `limit` (at least 1) jobs run at once, at most `perSender` (at least 1, at most
  // `limit`) of one sender.
  JobQueue(int limit, int perSender);

  // Starts `body` on a thread named `name` when a slot is free for `sender`, otherwise queues
  // it. `work` is what the job is expected to cost, charged to `sender` when it starts. A
  // thread that cannot be started drops its job.
  void Submit(const std::string& sender, int64_t work, std::string name, JobBody body);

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

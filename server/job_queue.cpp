#include "server/job_queue.h"

#include <deque>
#include <utility>

#include "platform/thread.h"

namespace server {

struct JobQueue::State {
  struct Waiting {
    std::string name;
    std::function<int32_t()> body;
  };
  std::mutex mutex;
  std::deque<Waiting> waiting;
  int running = 0;
  int limit = 1;
};

namespace {

// Runs `body`, then the waiting jobs one after the other, on the calling thread, until none
// waits: a slot passes from job to job without a thread per queued job.
int32_t RunAndDrain(const std::shared_ptr<JobQueue::State>& state, std::function<int32_t()> body) {
  int32_t result = 0;
  for (;;) {
    result = body();
    std::lock_guard guard(state->mutex);
    if (state->waiting.empty()) {
      --state->running;
      return result;
    }
    body = std::move(state->waiting.front().body);
    state->waiting.pop_front();
  }
}

}  // namespace

JobQueue::JobQueue(int limit) : state_(std::make_shared<State>()) {
  state_->limit = limit < 1 ? 1 : limit;
}

void JobQueue::Submit(std::string name, std::function<int32_t()> body) {
  {
    std::lock_guard guard(state_->mutex);
    if (state_->running >= state_->limit) {
      state_->waiting.push_back({std::move(name), std::move(body)});
      return;
    }
    ++state_->running;
  }
  std::shared_ptr<State> state = state_;
  const platform::status_t started = platform::SpawnDetachedThread(
      name, [state, body = std::move(body)]() mutable { return RunAndDrain(state, std::move(body)); });
  if (started != platform::B_OK) {
    std::lock_guard guard(state_->mutex);
    --state_->running;
  }
}

bool RequestBudget::TryHold(size_t bytes) {
  std::lock_guard guard(mutex_);
  if (bytes > limit_ - held_) return false;
  held_ += bytes;
  return true;
}

void RequestBudget::Release(size_t bytes) {
  std::lock_guard guard(mutex_);
  held_ -= bytes < held_ ? bytes : held_;
}

}  // namespace server

#include "server/job_queue.h"

#include <deque>
#include <map>
#include <utility>

#include "platform/core/thread.h"

namespace server {

struct JobQueue::State {
  struct Waiting {
    uint64_t order = 0;  // arrival, across all senders
    int64_t work = 0;
    JobBody body;
  };
  struct Sender {
    std::deque<Waiting> waiting;
    int running = 0;
    int64_t served = 0;   // work of its jobs since it became busy, running ones as expected
    int64_t running_work = 0;  // what its running jobs are expected to cost
  };
  // One job taken from the queue, to run in a slot.
  struct Taken {
    std::string sender;
    int64_t work = 0;
    JobBody body;
  };

  std::mutex mutex;
  std::map<std::string, Sender> senders;  // only senders with jobs waiting or running
  uint64_t arrivals = 0;
  int running = 0;
  int limit = 1;
  int per_sender = 1;

  // The entry of `name`; a sender that was idle starts level with what the least served busy
  // one had done before its running jobs, so that a newcomer goes before the next job of a
  // sender that runs one now, and neither a newcomer nor an old hand is owed a run of turns.
  Sender& SenderNamed(const std::string& name) {
    auto found = senders.find(name);
    if (found != senders.end()) return found->second;
    int64_t level = 0;
    bool first = true;
    for (const auto& [other, sender] : senders) {
      const int64_t done = sender.served - sender.running_work;
      if (first || done < level) level = done;
      first = false;
    }
    Sender& added = senders[name];
    added.served = level;
    return added;
  }

  static void Start(Sender& sender, int64_t work) {
    ++sender.running;
    sender.served += work;
    sender.running_work += work;
  }

  // A job of `name` has ended after doing `done` where `estimated` was charged.
  void Finish(const std::string& name, int64_t estimated, int64_t done) {
    auto found = senders.find(name);
    if (found == senders.end()) return;
    Sender& sender = found->second;
    --sender.running;
    sender.served += done - estimated;
    sender.running_work -= estimated;
    if (sender.running == 0 && sender.waiting.empty()) senders.erase(found);
  }

  // The next job to run: from the sender below its own bound that runs the fewest jobs now,
  // then whose jobs did the least work, then whose job came first. False when none may run.
  bool TakeNext(Taken* taken) {
    auto best = senders.end();
    for (auto it = senders.begin(); it != senders.end(); ++it) {
      const Sender& sender = it->second;
      if (sender.waiting.empty() || sender.running >= per_sender) continue;
      if (best == senders.end()) {
        best = it;
        continue;
      }
      const Sender& chosen = best->second;
      if (sender.running != chosen.running) {
        if (sender.running < chosen.running) best = it;
      } else if (sender.served != chosen.served) {
        if (sender.served < chosen.served) best = it;
      } else if (sender.waiting.front().order < chosen.waiting.front().order) {
        best = it;
      }
    }
    if (best == senders.end()) return false;
    Waiting next = std::move(best->second.waiting.front());
    best->second.waiting.pop_front();
    Start(best->second, next.work);
    *taken = Taken{best->first, next.work, std::move(next.body)};
    return true;
  }
};

namespace {

// Runs `job`, then the jobs the queue hands on, on the calling thread, until none may run:
// a slot passes from job to job without a thread per queued job.
int32_t RunAndDrain(const std::shared_ptr<JobQueue::State>& state, JobQueue::State::Taken job) {
  for (;;) {
    const int64_t done = job.body();
    job.body = nullptr;  // the job's request goes before the next one starts
    std::lock_guard guard(state->mutex);
    state->Finish(job.sender, job.work, done);
    if (!state->TakeNext(&job)) {
      --state->running;
      return 0;
    }
  }
}

}  // namespace

JobQueue::JobQueue(int limit, int perSender) : state_(std::make_shared<State>()) {
  state_->limit = limit < 1 ? 1 : limit;
  state_->per_sender = perSender < 1 ? 1 : perSender > state_->limit ? state_->limit : perSender;
}

void JobQueue::Submit(const std::string& sender, int64_t work, std::string name, JobBody body) {
  {
    std::lock_guard guard(state_->mutex);
    State::Sender& entry = state_->SenderNamed(sender);
    if (state_->running >= state_->limit || entry.running >= state_->per_sender) {
      entry.waiting.push_back({state_->arrivals++, work, std::move(body)});
      return;
    }
    ++state_->running;
    State::Start(entry, work);
  }
  std::shared_ptr<State> state = state_;
  const platform::status_t started = platform::SpawnDetachedThread(
      name, [state, job = State::Taken{sender, work, std::move(body)}]() mutable {
        return RunAndDrain(state, std::move(job));
      });
  if (started != platform::B_OK) {
    std::lock_guard guard(state_->mutex);
    --state_->running;
    state_->Finish(sender, work, 0);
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

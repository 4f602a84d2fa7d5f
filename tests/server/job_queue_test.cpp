// The job queue's order: slots shared between senders, not first come, first served.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/job_queue.h"

namespace server {
namespace {

// Records the order in which jobs run; the first job waits until it is let go, so that the
// others are all queued behind it.
class Recorder {
 public:
  JobBody Job(std::string label, int64_t work, bool waitForRelease = false) {
    return [this, label, work, waitForRelease] {
      std::unique_lock lock(mutex_);
      if (waitForRelease) changed_.wait(lock, [this] { return released_; });
      order_.push_back(label);
      changed_.notify_all();
      return work;
    };
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> WaitForJobs(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return order_.size() >= count; });
    return order_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<std::string> order_;
};

TEST(JobQueueTest, AnotherSendersJobWaitsForOneJobOfAFloodAtMost) {
  Recorder recorder;
  JobQueue queue(1, 1);
  queue.Submit(":1.1", 10, "a1", recorder.Job("a1", 10, true));
  for (int n = 2; n <= 4; ++n) {
    const std::string label = "a" + std::to_string(n);
    queue.Submit(":1.1", 10, label, recorder.Job(label, 10));
  }
  queue.Submit(":1.2", 10, "b1", recorder.Job("b1", 10));
  recorder.Release();
  EXPECT_EQ(recorder.WaitForJobs(5), (std::vector<std::string>{"a1", "b1", "a2", "a3", "a4"}));
}

TEST(JobQueueTest, SlotsGoToTheSenderWhoseJobsDidTheLeastWork) {
  Recorder recorder;
  JobQueue queue(1, 1);
  queue.Submit(":1.0", 1, "hold", recorder.Job("hold", 1, true));
  // One sender's jobs cost ten times the other's: it runs one for every ten of the other.
  for (int n = 0; n < 2; ++n) queue.Submit(":1.1", 100, "costly", recorder.Job("costly", 100));
  for (int n = 0; n < 10; ++n) queue.Submit(":1.2", 10, "cheap", recorder.Job("cheap", 10));
  recorder.Release();
  const std::vector<std::string> order = recorder.WaitForJobs(13);
  // Both start level; after its first costly job the other sender's ten cheap ones come first.
  const std::vector<std::string> expected = {"hold",  "costly", "cheap", "cheap", "cheap",
                                             "cheap", "cheap",  "cheap", "cheap", "cheap",
                                             "cheap", "cheap",  "costly"};
  EXPECT_EQ(order, expected);
}

TEST(JobQueueTest, OneSenderRunsNoMoreThanItsBoundWhileSlotsAreFree) {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, most = 0, ended = 0;
  bool go = false;
  JobQueue queue(8, 2);
  for (int n = 0; n < 6; ++n) {
    queue.Submit(":1.1", 1, "job", [&] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++running);
      changed.notify_all();
      changed.wait(lock, [&] { return go; });
      --running;
      ++ended;
      changed.notify_all();
      return int64_t(1);
    });
  }
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running == 2; });
    go = true;
    changed.notify_all();
    changed.wait(lock, [&] { return ended == 6; });
  }
  EXPECT_EQ(most, 2);
}

}  // namespace
}  // namespace server

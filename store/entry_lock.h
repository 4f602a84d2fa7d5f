#pragma once
// EntryLock: a shared lock that lets a waiting writer in before any new reader. Lookups of the
// store hold it shared and come in a steady stream while clients think; a plain reader-first
// lock would keep a learning job from ever entering its network. Meets the standard's
// SharedMutex requirements, so std::unique_lock and std::shared_lock work with it.
#include <condition_variable>
#include <mutex>

namespace store {

class EntryLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    ++waiting_writers_;
    changed_.wait(guard, [this] { return !writing_ && readers_ == 0; });
    --waiting_writers_;
    writing_ = true;
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      writing_ = false;
    }
    changed_.notify_all();
  }
  void lock_shared() {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [this] { return !writing_ && waiting_writers_ == 0; });
    ++readers_;
  }
  void unlock_shared() {
    bool last = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      last = --readers_ == 0;
    }
    if (last) changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int readers_ = 0;
  int waiting_writers_ = 0;
  bool writing_ = false;
};

}  // namespace store

#pragma once
// The queue behind a Looper (internal to the platform library). Messages wait here in arrival
// order and are handed to the looper one at a time, in the thread that created it, by events
// posted to a context object of that thread. The queue outlives its looper: posting after the
// looper is gone gives B_ERROR, and messages still waiting are dropped (a waiting sender then
// gets B_NO_REPLY from the message's reply channel).
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/core/message.h"

class QObject;
class QThread;

namespace platform {

class Looper;

class LooperQueue : public std::enable_shared_from_this<LooperQueue> {
 public:
  // A queue for `owner`, delivering in the calling thread.
  static std::shared_ptr<LooperQueue> Create(Looper* owner);
  ~LooperQueue();
  LooperQueue(const LooperQueue&) = delete;
  LooperQueue& operator=(const LooperQueue&) = delete;

  // Appends a message for the handler named by `target` (0: the looper itself); B_ERROR
  // once the looper is gone.
  status_t Post(Message message, uint64_t target = 0);

  bool Alive() const;
  bool InOwnerThread() const;
  void SetHeld(bool held);
  void Discard();
  // A dispatch outside the queue: false when a message is being handled already.
  bool BeginDirectDispatch();
  void EndDirectDispatch();
  bool Dispatching() const;
  // Called by the looper's destructor: no more delivery, waiting messages dropped.
  void Detach();

 private:
  explicit LooperQueue(Looper* owner);
  void ScheduleLocked();
  void DeliverNext();

  mutable std::mutex mutex_;
  Looper* owner_;
  QObject* context_;   // lives in the owner's thread; events for delivery target it
  QThread* thread_;
  struct Pending {
    Message message;
    uint64_t target = 0;
  };
  std::deque<Pending> pending_;
  bool held_ = false;
  bool scheduled_ = false;
  bool dispatching_ = false;
};

}  // namespace platform

#pragma once
// Looper: a handler with its own queue. Messages posted to it are handed one at a time, in
// arrival order, to their target (the looper itself or one of its handlers), in the thread
// that created the looper (which must run a Qt event loop). PostMessage may be called from any
// thread; the looper is destroyed only in its own thread (its handler may destroy it).
//
// One at a time: while a message is being handled, the looper's next message waits, also when
// the handler runs a nested event loop (a modal alert). Other loopers go on receiving theirs.
#include <memory>
#include <vector>

#include "platform/bus/handler.h"
#include "platform/core/message.h"

namespace platform {

class Looper : public Handler {
 public:
  Looper();
  ~Looper() override;

  // Adds `handler` (not owned) to this looper; it leaves any looper it was in.
  // Call from the looper's thread.
  void AddHandler(Handler* handler);
  // Takes `handler` out; messages still queued for it are dropped. False when it was not in.
  bool RemoveHandler(Handler* handler);
  int32_t CountHandlers() const { return int32_t(handlers_.size()); }

  // Queues a message for `target` (nullptr: the looper itself); B_ERROR once the looper is
  // gone. A target that is no handler of this looper when the message comes up drops it.
  status_t PostMessage(Message message, Handler* target = nullptr);
  status_t PostMessage(uint32_t what, Handler* target = nullptr) {
    return PostMessage(Message(what), target);
  }

  // Hands one message to its target at once (nullptr: the looper): DispatchToHandler for
  // another handler of the looper, DispatchToLooper for the looper itself. Filters have run
  // already; a filter may call this itself.
  virtual void DispatchMessage(Message& message, Handler* target);

  // True while a message of this looper is being handled (by the queue or a direct dispatch).
  bool IsDispatching() const;

 protected:
  // A message for another handler of this looper; the base calls its MessageReceived.
  virtual void DispatchToHandler(Message& message, Handler& target) {
    target.MessageReceived(message);
  }
  // A message for the looper itself; the base calls MessageReceived.
  virtual void DispatchToLooper(Message& message) { MessageReceived(message); }

  // While held, posted messages wait in the queue, in order, instead of being handled.
  void HoldMessages(bool hold);
  // Drops every message still waiting; a sender waiting on one of them gets B_NO_REPLY.
  void DiscardMessages();
  // For a dispatch that does not come from the queue (a window's key event): marks the
  // looper busy so that no queued message runs meanwhile. False when it is busy already.
  bool BeginDirectDispatch();
  void EndDirectDispatch();

 private:
  friend class LooperQueue;
  friend class Messenger;
  friend class Application;
  // Called by the queue: finds the target by its token, runs its filters, dispatches.
  void DeliverQueued(Message& message, uint64_t targetToken);
  Handler* HandlerByToken(uint64_t token) const;

  std::vector<Handler*> handlers_;
  std::shared_ptr<class LooperQueue> queue_;
};

}  // namespace platform

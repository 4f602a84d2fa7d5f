#pragma once
// Looper: a handler with its own queue. Messages posted to it are handed to MessageReceived
// one at a time, in arrival order, in the thread that created the looper (which must run a Qt
// event loop). PostMessage may be called from any thread; the looper is destroyed only in its
// own thread (its handler may destroy it).
#include <memory>

#include "platform/message.h"

namespace platform {

class Looper {
 public:
  Looper();
  virtual ~Looper();
  Looper(const Looper&) = delete;
  Looper& operator=(const Looper&) = delete;

  // Queues a message for MessageReceived; B_ERROR once the looper is gone.
  status_t PostMessage(Message message);
  status_t PostMessage(uint32_t what) { return PostMessage(Message(what)); }

  // Handles one message. The base ignores it.
  virtual void MessageReceived(Message& message);

 protected:
  // Hands one message from the queue to its handler; the base calls MessageReceived.
  virtual void DispatchMessage(Message& message) { MessageReceived(message); }
  // While held, posted messages wait in the queue, in order, instead of being handled.
  void HoldMessages(bool hold);
  // Drops every message still waiting; a sender waiting on one of them gets B_NO_REPLY.
  void DiscardMessages();

 private:
  friend class LooperQueue;
  friend class Messenger;
  friend class Application;
  std::shared_ptr<class LooperQueue> queue_;
};

}  // namespace platform

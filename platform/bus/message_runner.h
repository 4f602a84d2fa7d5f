#pragma once
// Messages sent later: once after a delay (PostAfter), or again and again at an interval
// (MessageRunner), from the event loop of the calling thread, so that timed events reach a
// looper through its queue like every other message.
#include <memory>

#include "platform/core/bigtime.h"
#include "platform/core/message.h"
#include "platform/bus/messenger.h"

class QTimer;

namespace platform {

// Sends `message` to `target` once `delay` has passed. B_NOT_ALLOWED when the calling thread
// runs no event loop.
status_t PostAfter(const Messenger& target, Message message, bigtime_t delay);

// Sends `message` to `target` every `interval` until it is destroyed.
class MessageRunner {
 public:
  MessageRunner(Messenger target, Message message, bigtime_t interval);
  ~MessageRunner();
  MessageRunner(const MessageRunner&) = delete;
  MessageRunner& operator=(const MessageRunner&) = delete;

 private:
  std::unique_ptr<QTimer> timer_;
};

}  // namespace platform

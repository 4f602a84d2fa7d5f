#pragma once
// Handler: an object that handles messages in the thread of the looper it belongs to.
// A handler is added to one looper (Looper::AddHandler) and receives the messages posted to
// that looper with it as target, in the looper's one queue, in arrival order. The message
// filters it owns see each such message first. A Looper is itself a handler of its own queue.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/message.h"
#include "platform/bus/message_filter.h"

namespace platform {

class Looper;

class Handler {
 public:
  Handler();
  // Leaves its looper: messages still queued for it are dropped.
  virtual ~Handler();
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

  // Handles one message. The base ignores it.
  virtual void MessageReceived(Message& message);

  // The looper the handler belongs to; nullptr while it belongs to none.
  platform::Looper* Looper() const { return looper_; }

  // The handler owns its filters; they see its messages in the order they were added.
  void AddFilter(std::unique_ptr<MessageFilter> filter);
  // Runs the filters whose code is `message.what`. B_SKIP_MESSAGE as soon as one skips the
  // message; a filter may change `*target`.
  filter_result RunFilters(Message& message, Handler** target);

  // A number that names this handler for as long as the process runs (never reused), so that
  // a queued message never reaches another handler at the same address.
  uint64_t Token() const { return token_; }

 private:
  friend class Looper;
  platform::Looper* looper_ = nullptr;
  const uint64_t token_;
  std::vector<std::unique_ptr<MessageFilter>> filters_;
};

}  // namespace platform

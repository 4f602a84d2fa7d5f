#pragma once
// MessageFilter: sees every message of one code before it reaches its handler, and decides
// whether the handler gets it. A filter belongs to the handler it was added to, and runs in
// that handler's looper thread.
#include <cstdint>

#include "platform/core/message.h"

namespace platform {

class Handler;
class Looper;

enum filter_result {
  B_SKIP_MESSAGE,      // the message goes no further
  B_DISPATCH_MESSAGE,  // the message goes on to its (possibly changed) target
};

class MessageFilter {
 public:
  explicit MessageFilter(uint32_t what) : what_(what) {}
  virtual ~MessageFilter() = default;
  MessageFilter(const MessageFilter&) = delete;
  MessageFilter& operator=(const MessageFilter&) = delete;

  // Decides about one message of the filter's code; `*target` is the handler it goes to and
  // may be changed. The base lets it go on.
  virtual filter_result Filter(Message* message, Handler** target);

  uint32_t FilteredWhat() const { return what_; }
  // The handler the filter was added to (nullptr before), and that handler's looper.
  Handler* FilteredHandler() const { return handler_; }
  platform::Looper* Looper() const;

 private:
  friend class Handler;
  uint32_t what_;
  Handler* handler_ = nullptr;
};

}  // namespace platform

#pragma once
// Messenger: the address of a running program (by signature, or one instance of it) or of a
// looper of this program. Messages to this program's own signature or loopers never go
// through the bus: they are posted to the looper's queue.
#include <memory>
#include <string>

#include "platform/message.h"

namespace platform {

class Handler;
class Looper;

class Messenger {
 public:
  Messenger() = default;                       // invalid
  explicit Messenger(std::string signature);   // any running instance
  Messenger(std::string signature, team_id team);  // that instance
  explicit Messenger(Looper* looper);          // a looper of this program
  explicit Messenger(Handler* handler);        // a handler, through its looper's queue

  // True when the target runs now (asked of the bus for a remote target).
  bool IsValid() const;

  // Sends and blocks until the reply arrives. Gives an error at once, with `*reply` emptied
  // (code 0, no fields), when the target does not run; B_NO_REPLY when the target dropped the
  // message without replying. Must not be called from the thread of the target looper.
  status_t SendMessage(const Message& message, Message* reply) const;
  // Sends one-way: returns once the message is handed to the bus (or queued locally). Does
  // not start the target; B_NAME_NOT_FOUND when nobody owns the name. Any thread may call it.
  status_t SendMessage(const Message& message) const;
  status_t SendMessage(uint32_t what) const { return SendMessage(Message(what)); }

  const std::string& Signature() const { return signature_; }

 private:
  std::string signature_;
  team_id team_;
  Looper* looper_ = nullptr;
  std::weak_ptr<class LooperQueue> queue_;  // the looper's queue; outlives the looper safely
  uint64_t target_ = 0;  // the handler's token in that queue; 0 for the looper itself
};

}  // namespace platform

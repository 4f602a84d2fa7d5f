#pragma once
// Messenger: the address of a running program (by signature, or one instance of it) or of a
// looper of this program. Messages to this program's own signature or loopers never go
// through the bus: they are posted to the looper's queue. Which sends may block, and for how
// long: docs/waits.md.
#include <memory>
#include <string>

#include "platform/core/bigtime.h"
#include "platform/core/message.h"

namespace platform {

class Handler;
class Looper;

// How long a waited send waits for delivery and reply together unless told otherwise:
// 5 seconds. Receivers answer at once by contract, so a reply that takes longer means a
// receiver that is stuck or stopped.
inline constexpr bigtime_t kDefaultReplyTimeout = 5'000'000;

// The fields of the outcome message of SendMessageAsync.
inline constexpr const char* kOutcomeStatusField = "status";         // int32
inline constexpr const char* kOutcomeReplyWhatField = "reply_what";  // int32, on B_OK

class Messenger {
 public:
  Messenger() = default;                       // invalid
  explicit Messenger(std::string signature);   // any running instance
  Messenger(std::string signature, team_id team);  // that instance
  explicit Messenger(Looper* looper);          // a looper of this program
  explicit Messenger(Handler* handler);        // a handler, through its looper's queue
  // The instance `team` of `signature`, which the caller has just seen own the signature's
  // bus name (roster::IsOwnedBy): its one-way sends go to that connection without asking the
  // bus again who owns the name. A connection that has gone since gets nothing (the bus drops
  // a one-way message to it); one that gave up the name since still gets the message.
  static Messenger CheckedInstance(std::string signature, team_id team);

  // True when the target runs now (asked of the bus for a remote target).
  bool IsValid() const;

  // Sends and blocks until the reply arrives, at most `timeout` microseconds for delivery and
  // reply together (B_INFINITE_TIMEOUT: no limit). Gives an error at once, with `*reply`
  // emptied (code 0, no fields), when the target does not run; B_NO_REPLY when the target
  // dropped the message without replying; B_TIMED_OUT, with `*reply` emptied, when the time
  // is up (a reply that comes later is dropped). B_NOT_ALLOWED from the thread of the target
  // looper. Never runs an event loop: window programs use SendMessageAsync.
  status_t SendMessage(const Message& message, Message* reply,
                       bigtime_t timeout = kDefaultReplyTimeout) const;
  // Sends and returns at once; the outcome comes later as ONE message posted to `replyTo`:
  // code `replyWhat`, int32 "status" (B_OK, B_TIMED_OUT once `timeout` has passed,
  // B_NAME_NOT_FOUND, B_NO_REPLY, ...) and, on B_OK, the reply's fields plus int32
  // "reply_what" = the reply's code (a reply field of either name is replaced). Returns an
  // error, and then nothing is posted, only when nothing could be sent: B_BAD_VALUE for an
  // invalid signature or a `replyTo` that is not valid, B_ERROR for a looper that is gone,
  // B_NOT_ALLOWED when the calling thread runs no Qt event
  // loop (the outcome is handed over by it), B_NAME_NOT_FOUND when the messenger's team no
  // longer owns its signature, B_MESSAGE_TOO_BIG, B_ERROR without a bus. Local targets,
  // the calling looper itself included, work the same way.
  status_t SendMessageAsync(const Message& message, const Messenger& replyTo, uint32_t replyWhat,
                            bigtime_t timeout = kDefaultReplyTimeout) const;
  // Sends one-way: returns once the message is handed to the bus (or queued locally). Does
  // not start the target; B_NAME_NOT_FOUND when nobody owns the name (asked of the bus, but
  // for a CheckedInstance); B_BUSY, B_NO_REPLY or another error, and nothing sent, when the
  // bus daemon could not be asked (it refused the question or its answer, or did not answer).
  // Any thread but the bus library's own may call it.
  status_t SendMessage(const Message& message) const;
  status_t SendMessage(uint32_t what) const { return SendMessage(Message(what)); }

  const std::string& Signature() const { return signature_; }

 private:
  std::string signature_;
  team_id team_;
  bool team_checked_ = false;  // CheckedInstance: the bus is not asked again before a send
  Looper* looper_ = nullptr;
  std::weak_ptr<class LooperQueue> queue_;  // the looper's queue; outlives the looper safely
  uint64_t target_ = 0;  // the handler's token in that queue; 0 for the looper itself
};

}  // namespace platform

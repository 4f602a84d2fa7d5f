#pragma once
// What a send waits for (internal to the platform library): the reply of a waited send to a
// looper of this program, and the one outcome message of an asynchronous send.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/core/bigtime.h"
#include "platform/core/message.h"
#include "platform/bus/messenger.h"

namespace platform {

// The reply to a waited send inside this program. The waiting thread gives up after its
// timeout; a reply that comes later is dropped.
class WaitedReply : public std::enable_shared_from_this<WaitedReply> {
 public:
  // The reply channel to put on the posted message; it answers this object.
  std::shared_ptr<ReplyChannel> Channel();
  // Waits at most `timeout`: B_OK with the reply, B_NO_REPLY when the message was dropped
  // unanswered, B_TIMED_OUT. `*reply` is emptied on any error.
  status_t Wait(bigtime_t timeout, Message* reply);
  // The first answer counts.
  void Answer(status_t status, const Message& reply);

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<std::pair<status_t, Message>> answer_;
};

// The outcome of one asynchronous send: the first of its reply, its error or its timeout,
// posted once to the reply messenger. Until Arm an outcome is kept, not posted, so that a
// send that fails after all posts nothing (Cancel).
class SendOutcome : public std::enable_shared_from_this<SendOutcome> {
 public:
  SendOutcome(Messenger replyTo, uint32_t replyWhat);

  // A reply channel that delivers its reply here, and B_NO_REPLY when dropped unanswered.
  std::shared_ptr<ReplyChannel> Channel();
  // `reply` is read only for B_OK.
  void Deliver(status_t status, const Message* reply);
  void Arm();
  void Cancel();

 private:
  void PostLocked(status_t status, const Message* reply);

  std::mutex mutex_;
  Messenger replyTo_;
  uint32_t replyWhat_;
  bool armed_ = false;
  bool done_ = false;  // posted or cancelled
  std::optional<std::pair<status_t, Message>> early_;
};

// The outcome message: code `replyWhat`, int32 "status", and on B_OK the reply's fields
// (its own "status" and "reply_what" replaced) plus int32 "reply_what" = the reply's code.
Message OutcomeMessage(uint32_t replyWhat, status_t status, const Message* reply);

}  // namespace platform

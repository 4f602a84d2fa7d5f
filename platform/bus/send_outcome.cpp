/*
 * Carries the result of a send from whoever answers it to whoever waits for it. Each kind of send
 * has a shared state object and a reply channel that holds a reference to it; the channel passes
 * on the first reply, or B_NO_REPLY when it is destroyed unanswered. A waited send blocks on a
 * condition variable, while an asynchronous one posts a message. In both, a mutex decides which of
 * several competing results counts, and later ones are dropped.
 */
#include "platform/bus/send_outcome.h"

#include <chrono>

namespace platform {
namespace {

class WaitedReplyChannel : public ReplyChannel {
 public:
  explicit WaitedReplyChannel(std::shared_ptr<WaitedReply> waiter) : waiter_(std::move(waiter)) {}
  ~WaitedReplyChannel() override {
    if (!answered_) waiter_->Answer(B_NO_REPLY, Message());
  }
  status_t Send(const Message& reply) override {
    if (answered_) return B_BAD_VALUE;
    answered_ = true;
    waiter_->Answer(B_OK, reply);
    return B_OK;
  }

 private:
  std::shared_ptr<WaitedReply> waiter_;
  bool answered_ = false;
};

class OutcomeReplyChannel : public ReplyChannel {
 public:
  explicit OutcomeReplyChannel(std::shared_ptr<SendOutcome> outcome) : outcome_(std::move(outcome)) {}
  ~OutcomeReplyChannel() override {
    if (!answered_) outcome_->Deliver(B_NO_REPLY, nullptr);
  }
  status_t Send(const Message& reply) override {
    if (answered_) return B_BAD_VALUE;
    answered_ = true;
    outcome_->Deliver(B_OK, &reply);
    return B_OK;
  }

 private:
  std::shared_ptr<SendOutcome> outcome_;
  bool answered_ = false;
};

}  // namespace

std::shared_ptr<ReplyChannel> WaitedReply::Channel() {
  // The channel shares ownership, so a late reply still finds a live object after the waiting
  // thread has given up. This object must therefore be held by a shared_ptr already.
  return std::make_shared<WaitedReplyChannel>(shared_from_this());
}

status_t WaitedReply::Wait(bigtime_t timeout, Message* reply) {
  std::unique_lock lock(mutex_);
  const auto answered = [this] { return answer_.has_value(); };
  // An unlimited wait still ends when the message is dropped, because the channel's destructor
  // answers. A negative timeout is raised to 0 and only checks for an answer already there.
  if (timeout == B_INFINITE_TIMEOUT) {
    answered_.wait(lock, answered);
  } else if (!answered_.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
                                 answered)) {
    // Marks the wait as over: a reply that still comes is dropped.
    answer_.emplace(B_TIMED_OUT, Message());
  }
  // Moving the contents out leaves the optional engaged, so a later Answer still sees the wait as
  // over.
  auto [status, message] = std::move(*answer_);
  if (reply != nullptr) *reply = status == B_OK ? std::move(message) : Message();
  return status;
}

void WaitedReply::Answer(status_t status, const Message& reply) {
  {
    std::lock_guard lock(mutex_);
    if (answer_) return;
    answer_.emplace(status, reply);
  }
  answered_.notify_all();
}

SendOutcome::SendOutcome(Messenger replyTo, uint32_t replyWhat)
    : replyTo_(std::move(replyTo)), replyWhat_(replyWhat) {}

std::shared_ptr<ReplyChannel> SendOutcome::Channel() {
  return std::make_shared<OutcomeReplyChannel>(shared_from_this());
}

void SendOutcome::Deliver(status_t status, const Message* reply) {
  std::lock_guard lock(mutex_);
  // An outcome already kept counts as the first one, so a later reply or timeout does not replace
  // it before Arm.
  if (done_ || early_) return;
  if (!armed_) {
    early_.emplace(status, status == B_OK && reply != nullptr ? *reply : Message());
    return;
  }
  PostLocked(status, reply);
}

void SendOutcome::Arm() {
  std::lock_guard lock(mutex_);
  armed_ = true;
  // Posts what arrived before the send was known to have succeeded, such as a reply from a very
  // fast receiver.
  if (early_ && !done_) PostLocked(early_->first, &early_->second);
  early_.reset();
}

void SendOutcome::Cancel() {
  std::lock_guard lock(mutex_);
  done_ = true;
  early_.reset();
}

void SendOutcome::PostLocked(status_t status, const Message* reply) {
  // The caller holds mutex_. Set before the send and whatever its result, so a failed post is not
  // tried again.
  done_ = true;
  // A reply messenger whose target is gone has nobody to tell.
  replyTo_.SendMessage(OutcomeMessage(replyWhat_, status, reply));
}

Message OutcomeMessage(uint32_t replyWhat, status_t status, const Message* reply) {
  Message outcome(replyWhat);
  if (status == B_OK && reply != nullptr) {
    outcome = *reply;
    outcome.what = replyWhat;
    outcome.RemoveField(kOutcomeStatusField);
    outcome.RemoveField(kOutcomeReplyWhatField);
    // The code is read from the reply because the copy's code was overwritten above: a reply with
    // code 7 goes out with code replyWhat and "reply_what" 7.
    outcome.AddInt32(kOutcomeReplyWhatField, int32_t(reply->what));
  }
  outcome.AddInt32(kOutcomeStatusField, status);
  return outcome;
}

}  // namespace platform

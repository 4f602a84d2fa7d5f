/*
 * Messages posted from any thread wait in a mutex-guarded queue, which hands them to its looper
 * one at a time through events in the looper's own thread. Each delivery finds the target handler
 * by token, runs that handler's filters and then dispatches, and the queue schedules the next
 * delivery only after the handler has returned. Direct dispatches share the same busy flag, so
 * they and queued messages exclude each other. Handlers run with the mutex released, so they may
 * post, hold, discard or even destroy the looper.
 */
#include "platform/bus/looper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <atomic>

#include "platform/bus/looper_queue.h"

namespace platform {

// ---- LooperQueue --------------------------------------------------------------------------

LooperQueue::LooperQueue(Looper* owner)
    : owner_(owner), context_(new QObject), thread_(QThread::currentThread()) {}

std::shared_ptr<LooperQueue> LooperQueue::Create(Looper* owner) {
  return std::shared_ptr<LooperQueue>(new LooperQueue(owner));
}

LooperQueue::~LooperQueue() { Detach(); }

status_t LooperQueue::Post(Message message, uint64_t target) {
  std::lock_guard lock(mutex_);
  if (owner_ == nullptr) return B_ERROR;
  pending_.push_back(Pending{std::move(message), target});
  ScheduleLocked();
  return B_OK;
}

bool LooperQueue::Alive() const {
  std::lock_guard lock(mutex_);
  return owner_ != nullptr;
}

bool LooperQueue::InOwnerThread() const { return QThread::currentThread() == thread_; }

void LooperQueue::SetHeld(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
  ScheduleLocked();
}

// A true result must be paired with EndDirectDispatch: until then ScheduleLocked posts no event,
// and messages only pile up.
bool LooperQueue::BeginDirectDispatch() {
  std::lock_guard lock(mutex_);
  if (dispatching_) return false;
  dispatching_ = true;
  return true;
}

void LooperQueue::EndDirectDispatch() {
  std::lock_guard lock(mutex_);
  dispatching_ = false;
  ScheduleLocked();
}

bool LooperQueue::Dispatching() const {
  std::lock_guard lock(mutex_);
  return dispatching_;
}

void LooperQueue::Discard() {
  std::deque<Pending> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
  }
  // `dropped` dies here, outside the lock: reply channels may answer their senders.
}

// Runs from the looper's destructor and again from the queue's own. The second call finds a null
// context and returns. Dropped messages are destroyed after the lock is released, as in Discard.
void LooperQueue::Detach() {
  std::deque<Pending> dropped;
  QObject* context = nullptr;
  bool dispatching = false;
  {
    std::lock_guard lock(mutex_);
    owner_ = nullptr;
    dropped.swap(pending_);
    context = context_;
    context_ = nullptr;
    dispatching = dispatching_;
  }
  if (context == nullptr) return;
  // Deleting the context removes the delivery events still posted to it. While one of them
  // runs (the looper destroyed by its own handler), or from a foreign thread, defer that.
  if (!dispatching && InOwnerThread())
    delete context;
  else
    context->deleteLater();
}

// Call with `mutex_` held. At most one delivery event is outstanding: three posts to an idle queue
// create one event, and each finished delivery schedules the next. The event holds a weak pointer,
// so it does not keep the queue alive.
void LooperQueue::ScheduleLocked() {
  if (owner_ == nullptr || held_ || scheduled_ || dispatching_ || pending_.empty()) return;
  scheduled_ = true;
  std::weak_ptr<LooperQueue> weak = weak_from_this();
  QMetaObject::invokeMethod(
      context_,
      [weak] {
        if (auto queue = weak.lock()) queue->DeliverNext();
      },
      Qt::QueuedConnection);
}

void LooperQueue::DeliverNext() {
  Message message;
  uint64_t target = 0;
  Looper* owner = nullptr;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    // The state may have changed since the event was posted, for instance by a hold or a direct
    // dispatch. Returning loses nothing, because SetHeld and EndDirectDispatch schedule again.
    if (owner_ == nullptr || held_ || dispatching_ || pending_.empty()) return;
    message = std::move(pending_.front().message);
    target = pending_.front().target;
    pending_.pop_front();
    owner = owner_;
    dispatching_ = true;
  }
  // The looper lives in this thread, so it cannot vanish while its handler runs unless the
  // handler itself destroys it; Detach then marks the queue and nothing touches `owner` again.
  owner->DeliverQueued(message, target);
  message = Message();  // a waited-for message dropped unanswered answers its sender now
  std::lock_guard lock(mutex_);
  dispatching_ = false;
  ScheduleLocked();
}

// ---- Handler ------------------------------------------------------------------------------

namespace {
// Starts at 1 because 0 in a queued message means the looper itself.
std::atomic<uint64_t> next_handler_token{1};
}  // namespace

Handler::Handler() : token_(next_handler_token.fetch_add(1)) {}

Handler::~Handler() {
  if (looper_ != nullptr && looper_ != this) looper_->RemoveHandler(this);
}

void Handler::MessageReceived(Message& /*message*/) {}

void Handler::AddFilter(std::unique_ptr<MessageFilter> filter) {
  if (filter == nullptr) return;
  filter->handler_ = this;
  filters_.push_back(std::move(filter));
}

// Each filter is compared with the current `message.what`, so a filter that changes the code
// affects which later ones run. Changing the target does not bring in the new target's filters.
filter_result Handler::RunFilters(Message& message, Handler** target) {
  for (const auto& filter : filters_) {
    if (filter->FilteredWhat() != message.what) continue;
    if (filter->Filter(&message, target) == B_SKIP_MESSAGE) return B_SKIP_MESSAGE;
  }
  return B_DISPATCH_MESSAGE;
}

filter_result MessageFilter::Filter(Message* /*message*/, Handler** /*target*/) {
  return B_DISPATCH_MESSAGE;
}

platform::Looper* MessageFilter::Looper() const {
  return handler_ != nullptr ? handler_->Looper() : nullptr;
}

// ---- Looper -------------------------------------------------------------------------------

Looper::Looper() : queue_(LooperQueue::Create(this)) { looper_ = this; }

// Detaching comes first, so other threads' posts are refused before the handlers are unlinked. The
// handlers are not owned and survive without a looper.
Looper::~Looper() {
  queue_->Detach();
  for (Handler* handler : handlers_) handler->looper_ = nullptr;
  handlers_.clear();
  looper_ = nullptr;
}

void Looper::AddHandler(Handler* handler) {
  if (handler == nullptr || handler == this || handler->looper_ == this) return;
  if (handler->looper_ != nullptr) handler->looper_->RemoveHandler(handler);
  handlers_.push_back(handler);
  handler->looper_ = this;
}

// Leaves the queue untouched: messages for the handler are dropped when they come up and its token
// is not found.
bool Looper::RemoveHandler(Handler* handler) {
  const auto found = std::find(handlers_.begin(), handlers_.end(), handler);
  if (found == handlers_.end()) return false;
  handlers_.erase(found);
  handler->looper_ = nullptr;
  return true;
}

Handler* Looper::HandlerByToken(uint64_t token) const {
  for (Handler* handler : handlers_)
    if (handler->Token() == token) return handler;
  return nullptr;
}

status_t Looper::PostMessage(Message message, Handler* target) {
  const uint64_t token = target == nullptr || target == this ? 0 : target->Token();
  return queue_->Post(std::move(message), token);
}

void Looper::DeliverQueued(Message& message, uint64_t targetToken) {
  Handler* target = this;
  if (targetToken != 0 && targetToken != Token()) {
    target = HandlerByToken(targetToken);
    if (target == nullptr) return;  // removed since: dropped
  }
  // `target` may come back changed. The looper itself is passed on as nullptr, which
  // DispatchMessage treats the same way.
  if (target->RunFilters(message, &target) == B_SKIP_MESSAGE) return;
  DispatchMessage(message, target == this ? nullptr : target);
}

void Looper::DispatchMessage(Message& message, Handler* target) {
  if (target != nullptr && target != this)
    DispatchToHandler(message, *target);
  else
    DispatchToLooper(message);
}

bool Looper::IsDispatching() const { return queue_->Dispatching(); }

bool Looper::BeginDirectDispatch() { return queue_->BeginDirectDispatch(); }

void Looper::EndDirectDispatch() { queue_->EndDirectDispatch(); }

void Looper::HoldMessages(bool hold) { queue_->SetHeld(hold); }

void Looper::DiscardMessages() { queue_->Discard(); }

}  // namespace platform

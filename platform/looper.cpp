#include "platform/looper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <future>

#include "platform/looper_queue.h"

namespace platform {

namespace {

// The one reply to a message posted in this program, handed back to a waiting thread.
class LocalReplyChannel : public ReplyChannel {
 public:
  explicit LocalReplyChannel(std::promise<std::pair<status_t, Message>> promise)
      : promise_(std::move(promise)) {}
  ~LocalReplyChannel() override {
    if (!answered_) promise_.set_value({B_NO_REPLY, Message()});
  }
  status_t Send(const Message& reply) override {
    if (answered_) return B_BAD_VALUE;
    answered_ = true;
    promise_.set_value({B_OK, reply});
    return B_OK;
  }

 private:
  std::promise<std::pair<status_t, Message>> promise_;
  bool answered_ = false;
};

}  // namespace

// ---- LooperQueue --------------------------------------------------------------------------

LooperQueue::LooperQueue(Looper* owner)
    : owner_(owner), context_(new QObject), thread_(QThread::currentThread()) {}

std::shared_ptr<LooperQueue> LooperQueue::Create(Looper* owner) {
  return std::shared_ptr<LooperQueue>(new LooperQueue(owner));
}

LooperQueue::~LooperQueue() { Detach(); }

status_t LooperQueue::Post(Message message) {
  std::lock_guard lock(mutex_);
  if (owner_ == nullptr) return B_ERROR;
  pending_.push_back(std::move(message));
  ScheduleLocked();
  return B_OK;
}

status_t LooperQueue::PostAndWait(Message message, const team_id& sender, Message* reply) {
  const auto fail = [reply](status_t status) {
    if (reply != nullptr) *reply = Message();
    return status;
  };
  if (InOwnerThread()) return fail(B_NOT_ALLOWED);
  std::promise<std::pair<status_t, Message>> promise;
  auto answer = promise.get_future();
  message.SetDelivery(sender, std::make_shared<LocalReplyChannel>(std::move(promise)));
  if (const status_t posted = Post(std::move(message)); posted != B_OK) return fail(posted);
  auto [status, replyMessage] = answer.get();
  if (reply != nullptr) *reply = std::move(replyMessage);
  return status;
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

void LooperQueue::Discard() {
  std::deque<Message> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(pending_);
  }
  // `dropped` dies here, outside the lock: reply channels may answer their senders.
}

void LooperQueue::Detach() {
  std::deque<Message> dropped;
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
  Looper* owner = nullptr;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    if (owner_ == nullptr || held_ || dispatching_ || pending_.empty()) return;
    message = std::move(pending_.front());
    pending_.pop_front();
    owner = owner_;
    dispatching_ = true;
  }
  // The looper lives in this thread, so it cannot vanish while its handler runs unless the
  // handler itself destroys it; Detach then marks the queue and nothing touches `owner` again.
  owner->DispatchMessage(message);
  message = Message();  // a waited-for message dropped unanswered answers its sender now
  std::lock_guard lock(mutex_);
  dispatching_ = false;
  ScheduleLocked();
}

// ---- Looper -------------------------------------------------------------------------------

Looper::Looper() : queue_(LooperQueue::Create(this)) {}

Looper::~Looper() { queue_->Detach(); }

status_t Looper::PostMessage(Message message) { return queue_->Post(std::move(message)); }

void Looper::MessageReceived(Message& /*message*/) {}

void Looper::HoldMessages(bool hold) { queue_->SetHeld(hold); }

void Looper::DiscardMessages() { queue_->Discard(); }

}  // namespace platform

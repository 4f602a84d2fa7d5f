#include "platform/bus/messenger.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/bus/bus_daemon.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/local_target.h"
#include "platform/bus/looper.h"
#include "platform/bus/looper_queue.h"
#include "platform/bus/send_outcome.h"

namespace platform {
namespace {

// Where a message of a Messenger goes: a queue of this program, or a name on the bus.
struct Route {
  status_t status = B_OK;
  std::shared_ptr<LooperQueue> local;
  QString busName;      // the signature's well-known name
  QString destination;  // what the call is addressed to: the team, else the well-known name
};

}  // namespace

Messenger::Messenger(std::string signature) : signature_(std::move(signature)) {}

Messenger::Messenger(std::string signature, team_id team)
    : signature_(std::move(signature)), team_(std::move(team)) {}

Messenger Messenger::CheckedInstance(std::string signature, team_id team) {
  Messenger messenger(std::move(signature), std::move(team));
  messenger.team_checked_ = !messenger.team_.empty();
  return messenger;
}

Messenger::Messenger(Looper* looper) : looper_(looper) {
  if (looper != nullptr) queue_ = looper->queue_;
}

Messenger::Messenger(Handler* handler)
    : Messenger(handler != nullptr ? handler->Looper() : nullptr) {
  if (handler != nullptr && handler != looper_) target_ = handler->Token();
}

static Route RouteOf(const std::string& signature, const team_id& team, bool isLooper,
                     const std::weak_ptr<LooperQueue>& looperQueue) {
  Route route;
  if (isLooper) {
    route.local = looperQueue.lock();
    if (route.local == nullptr || !route.local->Alive()) route.status = B_ERROR;
    return route;
  }
  if (signature.empty()) {
    route.status = B_BAD_VALUE;
    return route;
  }
  route.local = LocalApplicationQueue(signature, team);
  if (route.local != nullptr) return route;
  const auto name = bus::BusName(signature);
  if (!name) {
    route.status = B_BAD_VALUE;
    return route;
  }
  route.busName = *name;
  route.destination = team.empty() ? *name : QString::fromStdString(team);
  return route;
}

// Asks the bus whether the route's target runs: B_OK when its name has an owner, and that
// owner is the messenger's team when one was given; B_NAME_NOT_FOUND when not; the error of
// the question when the bus daemon could not be asked.
static status_t TargetStatus(const Route& route, const team_id& team) {
  QString owner;
  if (const status_t asked = bus::AskNameOwner(route.busName, &owner); asked != B_OK) return asked;
  return !owner.isEmpty() && (team.empty() || owner == QString::fromStdString(team))
             ? B_OK
             : B_NAME_NOT_FOUND;
}

static bool TargetRuns(const Route& route, const team_id& team) {
  return TargetStatus(route, team) == B_OK;
}

bool Messenger::IsValid() const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status != B_OK) return false;
  if (route.local != nullptr) return route.local->Alive();
  return TargetRuns(route, team_);
}

// Posts a copy of `message` to `queue` for the handler `target` and waits at most `timeout`
// for its reply.
static status_t SendAndWaitLocally(LooperQueue& queue, uint64_t target, const Message& message,
                                   Message* reply, bigtime_t timeout) {
  if (queue.InOwnerThread()) {
    if (reply != nullptr) *reply = Message();
    return B_NOT_ALLOWED;  // the looper could never answer while its thread waits here
  }
  const auto waiter = std::make_shared<WaitedReply>();
  Message copy(message);
  copy.SetDelivery(OwnTeam(), waiter->Channel());
  // A message the queue refuses is dropped at once: its channel answers B_NO_REPLY.
  if (const status_t posted = queue.Post(std::move(copy), target); posted != B_OK) {
    if (reply != nullptr) *reply = Message();
    return posted;
  }
  return waiter->Wait(timeout, reply);
}

status_t Messenger::SendMessage(const Message& message, Message* reply, bigtime_t timeout) const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status == B_OK && route.local != nullptr)
    return SendAndWaitLocally(*route.local, target_, message, reply, timeout);
  status_t status = route.status;
  // A call to a well-known name nobody owns fails at once on the bus; a call to a team is
  // checked first, so that it never reaches a program that no longer has the signature.
  if (status == B_OK && !team_.empty()) status = TargetStatus(route, team_);
  if (status == B_OK) return bus::SendAndWait(route.destination, message, reply, timeout);
  if (reply != nullptr) *reply = Message();
  return status;
}

// Posts a copy of `message` to `queue` for the handler `target`, its reply going to
// `outcome`; a timer of this thread ends the wait after `timeout`.
static status_t SendLocallyAsync(LooperQueue& queue, uint64_t target, const Message& message,
                                 const std::shared_ptr<SendOutcome>& outcome, bigtime_t timeout) {
  Message copy(message);
  copy.SetDelivery(OwnTeam(), outcome->Channel());
  if (const status_t posted = queue.Post(std::move(copy), target); posted != B_OK) return posted;
  if (timeout != B_INFINITE_TIMEOUT) {
    const bigtime_t ms = std::clamp<bigtime_t>((timeout + 999) / 1000, 0, INT_MAX);
    auto timedOut = [outcome] { outcome->Deliver(B_TIMED_OUT, nullptr); };
    // In the main thread the application object owns the timer, so that one still running
    // when the program ends is released with it.
    QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && application->thread() == QThread::currentThread())
      QTimer::singleShot(int(ms), application, timedOut);
    else
      QTimer::singleShot(int(ms), timedOut);
  }
  return B_OK;
}

status_t Messenger::SendMessageAsync(const Message& message, const Messenger& replyTo,
                                     uint32_t replyWhat, bigtime_t timeout) const {
  if (!replyTo.IsValid()) return B_BAD_VALUE;
  if (QThread::currentThread()->eventDispatcher() == nullptr) return B_NOT_ALLOWED;
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status != B_OK) return route.status;
  const auto outcome = std::make_shared<SendOutcome>(replyTo, replyWhat);
  status_t sent = B_OK;
  if (route.local != nullptr) {
    sent = SendLocallyAsync(*route.local, target_, message, outcome, timeout);
  } else if (!team_.empty() && (sent = TargetStatus(route, team_)) != B_OK) {
    // nothing sent
  } else {
    sent = bus::SendAsync(route.destination, message, timeout,
                          [outcome](status_t status, Message reply) {
                            outcome->Deliver(status, &reply);
                          });
  }
  // A send that failed posts nothing, even when its message was dropped on the way.
  if (sent == B_OK)
    outcome->Arm();
  else
    outcome->Cancel();
  return sent;
}

status_t Messenger::SendMessage(const Message& message) const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status != B_OK) return route.status;
  if (route.local != nullptr) {
    Message copy(message);
    copy.SetDelivery(OwnTeam(), nullptr);
    return route.local->Post(std::move(copy), target_);
  }
  // A one-way call to nobody would vanish without a trace: ask the bus first, unless the
  // caller has just asked it.
  if (!team_checked_) {
    if (const status_t runs = TargetStatus(route, team_); runs != B_OK) return runs;
  }
  return bus::SendOneWay(route.destination, message);
}

}  // namespace platform

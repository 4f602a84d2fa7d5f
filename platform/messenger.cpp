#include "platform/messenger.h"

#include "platform/bus_daemon.h"
#include "platform/bus_transport.h"
#include "platform/local_target.h"
#include "platform/looper.h"
#include "platform/looper_queue.h"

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

// Asks the bus whether the route's target runs: its name has an owner, and that owner is
// the messenger's team when one was given.
static bool TargetRuns(const Route& route, const team_id& team) {
  const QString owner = bus::NameOwner(route.busName);
  return !owner.isEmpty() && (team.empty() || owner == QString::fromStdString(team));
}

bool Messenger::IsValid() const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status != B_OK) return false;
  if (route.local != nullptr) return route.local->Alive();
  return TargetRuns(route, team_);
}

status_t Messenger::SendMessage(const Message& message, Message* reply) const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status == B_OK && route.local != nullptr)
    return route.local->PostAndWait(Message(message), OwnTeam(), reply, target_);
  status_t status = route.status;
  // A call to a well-known name nobody owns fails at once on the bus; a call to a team is
  // checked first, so that it never reaches a program that no longer has the signature.
  if (status == B_OK && !team_.empty() && !TargetRuns(route, team_)) status = B_NAME_NOT_FOUND;
  if (status == B_OK) return bus::SendAndWait(route.destination, message, reply);
  if (reply != nullptr) *reply = Message();
  return status;
}

status_t Messenger::SendMessage(const Message& message) const {
  const Route route = RouteOf(signature_, team_, looper_ != nullptr, queue_);
  if (route.status != B_OK) return route.status;
  if (route.local != nullptr) {
    Message copy(message);
    copy.SetDelivery(OwnTeam(), nullptr);
    return route.local->Post(std::move(copy), target_);
  }
  // A one-way call to nobody would vanish without a trace: ask the bus first.
  if (!TargetRuns(route, team_)) return B_NAME_NOT_FOUND;
  return bus::SendOneWay(route.destination, message);
}

}  // namespace platform

#pragma once
// The application's presence on the session bus (internal to the platform library): the
// exported messaging object, the signature's bus name, and the watch on the connection.
#include <QString>
#include <functional>
#include <memory>

#include "platform/bus/application.h"
#include "platform/core/status.h"

class QTimer;

namespace platform {

class Looper;

class BusEndpoint {
 public:
  // Messages that arrive are posted to `target`, which outlives the endpoint; those beyond
  // `limits` are refused unread.
  BusEndpoint(Looper* target, QString busName, IncomingLimits limits = {});
  // Gives the name back, then withdraws the object.
  ~BusEndpoint();
  BusEndpoint(const BusEndpoint&) = delete;
  BusEndpoint& operator=(const BusEndpoint&) = delete;

  // Exports the object and claims the name: B_OK, B_ALREADY_RUNNING when another program
  // owns it, B_ERROR without a bus.
  status_t Open();
  // Calls `onLost` once, in this thread's event loop, when the bus connection is gone.
  void WatchConnection(std::function<void()> onLost);

 private:
  class Receiver;
  Looper* target_;
  QString busName_;
  IncomingLimits limits_;
  std::unique_ptr<Receiver> receiver_;
  std::unique_ptr<QTimer> watch_;
  bool exported_ = false;
  bool ownsName_ = false;
};

}  // namespace platform

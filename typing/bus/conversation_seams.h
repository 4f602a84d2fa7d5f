#pragma once
// The three things a conversation with the server (ServerConversation) asks of the bus, each
// behind a small interface so that tests give their own: the transport that hands a request
// to the server, the roster that says who owns the server's name and watches it, and the
// timer that posts the wait's bound. The bus's own are ServerSend, BusRoster and BusTimer
// (server_send.h). All are used in one looper's thread.
#include <cstdint>

#include "platform/bus/messenger.h"
#include "platform/core/bigtime.h"
#include "platform/core/message.h"

namespace typing {

class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  // Hands `request` to the server. B_OK when its outcome follows as ONE message `replyWhat`
  // to `replyTo` (int32 "status", and on B_OK the acknowledgement's fields); otherwise
  // nothing follows and the status says why.
  virtual platform::status_t Send(const platform::Message& request,
                                  const platform::Messenger& replyTo, uint32_t replyWhat) = 0;
  // The code of the launch outcome that Launched takes; 0 when the transport never launches.
  virtual uint32_t LaunchedWhat() const = 0;
  // A launch outcome (code LaunchedWhat()) that came back.
  virtual void Launched(const platform::Message& outcome) = 0;
  // Forgets a request kept for a launch under way: no outcome follows for it.
  virtual void Cancel() = 0;
  virtual bool Launching() const = 0;
};

class ServerRoster {
 public:
  virtual ~ServerRoster() = default;
  // Watches the server's name: while the watch lives, every change of its owner posts `what`
  // to `target` with string "team" (platform::roster::kWatchTeamField), the new owner or
  // empty. Replaces an earlier watch.
  virtual void Watch(const platform::Messenger& target, uint32_t what) = 0;
  virtual void StopWatching() = 0;
  // The server's connection that owns its name now; empty when none does.
  virtual platform::team_id Owner() const = 0;
};

class ConversationTimer {
 public:
  virtual ~ConversationTimer() = default;
  // Posts `message` to `target` once `delay` has passed.
  virtual void PostAfter(const platform::Messenger& target, platform::Message message,
                         platform::bigtime_t delay) = 0;
};

}  // namespace typing

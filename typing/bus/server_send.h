#pragma once
// The bus's side of a conversation with the server: the way out (ServerSend), the server's
// name (BusRoster), the wait's bound (BusTimer) and the way back (RouteServerAnswers).
//
// ServerSend: the bus's transport of a request to the server (ServerTransport). It sends
// without blocking the caller's looper, and, made with the code of a launch outcome, starts
// the server first (by its signature, as at start-up) when nobody owns its name, so that a
// retry after the server stopped reaches a new one. The outcome comes back as ONE message
// `replyWhat` to `replyTo`, as SendMessageAsync posts it (int32 "status", and on B_OK the
// acknowledgement's fields); when the server could not be started, "status" is the launch's
// status and bool "launch_failed" is true. The owner forwards the launch outcome (code
// `launchedWhat`) to Launched. Made with a deadline, every acknowledgement is awaited only
// until then (what is left of it when the request goes out, after a launch too), so that a
// caller's one bound holds for the launch and the acknowledgement together; without one, each
// waits platform::kDefaultReplyTimeout. Used by one handler, in its looper's thread.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/bus/handler.h"
#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "platform/core/message.h"
#include "typing/bus/conversation_seams.h"

namespace typing {

inline constexpr const char* kLaunchFailedField = "launch_failed";

class ServerSend : public ServerTransport {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // `launchedWhat`: the code of the launch outcome; 0 sends only to a server that runs.
  explicit ServerSend(uint32_t launchedWhat, std::optional<Deadline> deadline = std::nullopt)
      : launched_what_(launchedWhat), deadline_(deadline) {}

  // B_OK when the outcome follows as a message; otherwise nothing follows and the status
  // says why. A request kept for a launch still under way is replaced.
  platform::status_t Send(const platform::Message& request, const platform::Messenger& replyTo,
                          uint32_t replyWhat) override;
  uint32_t LaunchedWhat() const override { return launched_what_; }
  // The launch outcome: sends the kept request, or posts its failure outcome.
  void Launched(const platform::Message& outcome) override;
  // Forgets a request kept for a launch under way: no outcome follows for it.
  void Cancel() override { kept_.reset(); }
  bool Launching() const override { return kept_.has_value(); }

 private:
  struct Kept {
    platform::Message request;
    platform::Messenger replyTo;
    uint32_t replyWhat;
  };
  // How long the acknowledgement of a request sent now may take.
  platform::bigtime_t ReplyTimeout() const;

  uint32_t launched_what_;
  std::optional<Deadline> deadline_;
  std::optional<Kept> kept_;
};

// The server's name on the session bus (platform::roster).
class BusRoster : public ServerRoster {
 public:
  void Watch(const platform::Messenger& target, uint32_t what) override;
  void StopWatching() override { watch_.reset(); }
  platform::team_id Owner() const override;

 private:
  std::unique_ptr<platform::roster::NameWatch> watch_;
};

// The looper's delayed messages (platform::PostAfter).
class BusTimer : public ConversationTimer {
 public:
  void PostAfter(const platform::Messenger& target, platform::Message message,
                 platform::bigtime_t delay) override;
};

// The server's answers of the codes `codes` ('leok', 'thok', 'boko') that come to the
// program's `application` go straight to `owner` (not owned), the handler that owns the
// program's requests, when the server's current bus owner sent them: in the same dispatch
// when `owner` belongs to the application's looper, posted to its looper when it belongs to
// another one (a window's), dropped while it belongs to none. An answer of anyone else goes
// on to the application, which ignores it. Filters of `application`, added once, before
// any answer can come.
void RouteServerAnswers(platform::Handler& application, platform::Handler* owner,
                        std::initializer_list<uint32_t> codes);

// What the outcome of a send (SendMessageAsync's, or ServerSend's) says.
enum class SendResult {
  kAcknowledged,  // the server acknowledged the request ("GetIt")
  kNotAnswering,  // no acknowledgement in time: a stopped server may still read the request
  kLaunchFailed,  // the server could not be started
  kFailed,        // anything else: no reply, no such name, not an acknowledgement
};
SendResult ResultOf(const platform::Message& outcome);
// What a send that returned `status` at once (nothing sent) means.
SendResult ResultOf(platform::status_t status);

}  // namespace typing

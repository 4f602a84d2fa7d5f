#pragma once
// ServerSend: sends a window's request to the server without blocking the window, and starts
// the server first (by its signature, as at start-up) when nobody owns its name, so that a
// retry after the server stopped reaches a new one. The outcome comes back as ONE message
// `replyWhat` to `replyTo`, as SendMessageAsync posts it (int32 "status", and on B_OK the
// acknowledgement's fields); when the server could not be started, "status" is the launch's
// status and bool "launch_failed" is true. The owner forwards the launch outcome (code
// `launchedWhat`) to Launched. Used by one handler, in its looper's thread.
#include <cstdint>
#include <optional>

#include "platform/core/message.h"
#include "platform/bus/messenger.h"

namespace typing {

inline constexpr const char* kLaunchFailedField = "launch_failed";

class ServerSend {
 public:
  explicit ServerSend(uint32_t launchedWhat) : launched_what_(launchedWhat) {}

  // B_OK when the outcome follows as a message; otherwise nothing follows and the status
  // says why. A request kept for a launch still under way is replaced.
  platform::status_t Send(const platform::Message& request, const platform::Messenger& replyTo,
                          uint32_t replyWhat);
  // The launch outcome: sends the kept request, or posts its failure outcome.
  void Launched(const platform::Message& outcome);
  // Forgets a request kept for a launch under way: no outcome follows for it.
  void Cancel() { kept_.reset(); }
  bool Launching() const { return kept_.has_value(); }

 private:
  struct Kept {
    platform::Message request;
    platform::Messenger replyTo;
    uint32_t replyWhat;
  };
  uint32_t launched_what_;
  std::optional<Kept> kept_;
};

// What the outcome of a send (SendMessageAsync's, or ServerSend's) says.
enum class SendResult {
  kAcknowledged,  // the server acknowledged the request ("GetIt")
  kNotAnswering,  // no acknowledgement in time: a stopped server may still read the request
  kLaunchFailed,  // the server could not be started
  kFailed,        // anything else: no reply, no such name, not an acknowledgement
};
SendResult ResultOf(const platform::Message& outcome);

}  // namespace typing

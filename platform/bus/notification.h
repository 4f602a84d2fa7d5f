#pragma once
// Desktop notifications through the session's notification service.
#include <string_view>

#include "platform/core/bigtime.h"
#include "platform/core/status.h"

namespace platform::notification {

// How long Show waits for the notification service to take a notification: 5 seconds, long
// enough for a service that the bus is still starting.
inline constexpr bigtime_t kShowTimeout = 5'000'000;

// Shows a notification from `appName` with `summary` (its title) and `body`, without waiting
// for the user; callable from any thread, blocks at most kShowTimeout. B_OK when a
// notification service took it; B_NAME_NOT_FOUND when the session has none, B_TIMED_OUT,
// B_ERROR without a bus or when the service refused it.
status_t Show(std::string_view appName, std::string_view summary, std::string_view body);

}  // namespace platform::notification

#pragma once
// LancementApp: starts a program by its signature (the server, by default) without freezing
// the window that asks: the launch runs in a thread of its own and its result comes back to
// `replyTo` as one message `replyWhat` with int32 "status" and string "team"
// (platform::roster::LaunchAsync). LaunchSucceeded reads that message.
#include <cstdint>
#include <string_view>

#include "platform/core/message.h"
#include "platform/bus/messenger.h"
#include "protocol/protocol.h"

namespace typing {

// B_OK when the launch was started (its outcome follows as a message); otherwise nothing is
// posted and the status says why (an invalid signature or reply address).
platform::status_t LancementApp(const platform::Messenger& replyTo, uint32_t replyWhat,
                                std::string_view signature = protocol::COGITRON_SIG);

// Whether a launch outcome means the program runs: B_OK, or B_ALREADY_RUNNING.
bool LaunchSucceeded(const platform::Message& outcome);

}  // namespace typing

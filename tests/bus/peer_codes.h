#pragma once
// The commands that bus_peer understands; shared by the peer and the tests that drive it.
#include "platform/core/type_codes.h"

namespace bus_test {

using platform::FourCC;

// Waiting sender: answered with kReply holding the request's fields, "return_address" and
// "was_waiting" (a reply that cannot be sent is printed: "reply <status>"). One-way: only
// printed ("echo").
inline constexpr uint32_t kEcho = FourCC("Pech");
// Answered with kReply from a detached worker thread.
inline constexpr uint32_t kReplyFromThread = FourCC("Pthr");
// Dropped without a reply, in the main thread / in a detached worker thread.
inline constexpr uint32_t kDrop = FourCC("Pdrp");
inline constexpr uint32_t kDropInThread = FourCC("Ptdr");
// Taken and kept unanswered for as long as the peer runs: its sender waits in vain.
inline constexpr uint32_t kHold = FourCC("Phld");
// The peer ends at once, without replying.
inline constexpr uint32_t kExit = FourCC("Pexi");
// Printed as one "report" line: seq, waiting, sender, and whether the sender owns the
// signature named in "signature_app" (asked of the bus). A waiting sender gets kReply.
inline constexpr uint32_t kReport = FourCC("Prpt");
// Sends kReport one-way to "target" with the request's "signature_app" and "seq", from a
// detached worker thread when "worker" is true; answers kReply with the send's "status".
inline constexpr uint32_t kSend = FourCC("Psnd");

inline constexpr uint32_t kReply = FourCC("Prep");

// Signatures of the tests' peers.
inline constexpr const char* kPeerA = "application/x-vnd.Halvane_BusTestA";
inline constexpr const char* kPeerB = "application/x-vnd.Halvane_BusTestB";
inline constexpr const char* kNobody = "application/x-vnd.Halvane_BusTestNobody";
// What bus_peer owns when started without arguments (as Launch starts programs).
inline constexpr const char* kLaunchee = "application/x-vnd.Halvane_BusTestLaunchee";

}  // namespace bus_test

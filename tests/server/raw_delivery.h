#pragma once
// Messages shaped by hand and handed to cogitron's transport as raw bytes: for requests that
// no encoder would build (many empty items, more fields than a request has).
#include <QByteArray>
#include <cstdint>
#include <string>

namespace server_test {

// A message of `what` (with "signature_app" = `owner` when given) and one raw variable-size
// field of `count` empty items, flattened by hand: 4 bytes per item on the wire, more than
// that in memory.
QByteArray EmptyItems(uint32_t what, uint32_t count, const std::string& owner = {});

// Calls cogitron's Deliver with `bytes` from this test's own bus connection, waiting at most
// `timeoutMs`; gives the name of the error that answered, or "" for a reply.
std::string DeliverRaw(const QByteArray& bytes, int timeoutMs);

}  // namespace server_test

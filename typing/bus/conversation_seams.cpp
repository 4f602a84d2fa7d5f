/*
 * Binds the conversation's roster and timer to the bus; the watch and the owner lookup use the
 * same server signature, so they speak of one name.
 */
#include "typing/bus/conversation_seams.h"

#include "platform/bus/message_runner.h"
#include "protocol/protocol.h"

namespace typing {

void BusRoster::Watch(const platform::Messenger& target, uint32_t what) {
  // Dropped first, so the old watch is gone before the new one starts.
  watch_.reset();
  watch_ = platform::roster::WatchName(protocol::COGITRON_SIG, target, what);
}

platform::team_id BusRoster::Owner() const {
  return platform::roster::OwnerOf(protocol::COGITRON_SIG);
}

void BusTimer::PostAfter(const platform::Messenger& target, platform::Message message,
                         platform::bigtime_t delay) {
  platform::PostAfter(target, std::move(message), delay);
}

}  // namespace typing

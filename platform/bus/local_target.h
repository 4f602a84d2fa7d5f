#pragma once
// Which messages stay inside this program (internal to the platform library): those to the
// signature of its running Application, or to this program's own connection.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/message.h"

namespace platform {

class LooperQueue;

// The queue of this program's Application when a message to `signature` (and to `team`, when
// not empty) is for it; nullptr when it goes to another program. A second instance, which
// does not own its signature's name, is not the target of its own signature.
std::shared_ptr<LooperQueue> LocalApplicationQueue(std::string_view signature,
                                                   const team_id& team);

// This program's unique name on the bus; empty without a bus.
team_id OwnTeam();

}  // namespace platform

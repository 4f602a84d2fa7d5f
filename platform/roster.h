#pragma once
// The roster: which programs run, by signature, as the session bus daemon knows them.
#include <string_view>
#include <vector>

#include "platform/message.h"

namespace platform::roster {

// Starts the program of `signature`: B_OK once it owns its name, B_ALREADY_RUNNING when it
// ran already, an error when it cannot be started or does not claim its name within a few
// seconds. Uses bus activation when a service file is installed, otherwise the executable of
// that signature found beside the running one.
status_t Launch(std::string_view signature);

// Names the executable that Launch starts for `signature` when no service file is installed
// (the programs of this project are known already). Replaces an earlier entry.
void RegisterProgram(std::string_view signature, std::string_view programName);

// The running instances of `signature` (at most one on the bus: the name's owner).
std::vector<team_id> GetAppList(std::string_view signature);

// Does `team` own `signature` now? Answered by the bus daemon, never by a message field.
bool IsOwnedBy(std::string_view signature, const team_id& team);

}  // namespace platform::roster

#pragma once
// The roster: which programs run, by signature, as the session bus daemon knows them.
// Which calls may block, and for how long: docs/waits.md.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/message.h"
#include "platform/bus/messenger.h"

namespace platform::roster {

// Starts the program of `signature`: B_OK once it owns its name, B_ALREADY_RUNNING when it
// ran already, an error when it cannot be started or does not claim its name within
// kLaunchTimeout. Uses bus activation when a service file is installed, otherwise the
// program registered for the signature (RegisterProgram) found by FindProgram. Blocks the
// calling thread meanwhile: window programs use LaunchAsync.
status_t Launch(std::string_view signature);

// How long Launch waits for a started program to claim its name: 5 seconds.
inline constexpr bigtime_t kLaunchTimeout = 5'000'000;

// The fields of LaunchAsync's outcome message.
inline constexpr const char* kLaunchStatusField = "status";  // int32: what Launch gave
inline constexpr const char* kLaunchTeamField = "team";      // string: the owner, or empty

// Launch in a thread of its own: returns at once, and posts ONE message `replyWhat` to
// `replyTo` once Launch has ended, with int32 "status" (Launch's result) and string "team"
// (the signature's owner then, empty when none). B_BAD_VALUE at once, and nothing posted,
// for a signature without a bus name or a `replyTo` that is not valid.
status_t LaunchAsync(std::string_view signature, const Messenger& replyTo, uint32_t replyWhat);

// Names the executable that Launch starts for `signature` when no service file is installed.
// Programs register the programs they launch at start-up; an entry replaces an earlier one.
void RegisterProgram(std::string_view signature, std::string_view programName);
// Registers every entry of a table of { signature, executable } pairs.
template <class Programs>
void RegisterPrograms(const Programs& programs) {
  for (const auto& program : programs) RegisterProgram(program.signature, program.executable);
}

// Where Launch looks for `programName` without a service file: in the running executable's
// folder, else, as a fallback for a build tree (where every program has a folder of its
// own), in each sibling folder of it, by name. Empty when it is in neither.
std::string FindProgram(std::string_view programName);

// A watch on the owner of a signature's name. While it lives, every change of the owner posts
// one message `what` to its target with string "team" (the new owner's unique name, empty
// when nobody owns the name any more) and string "signature". Created and destroyed in a
// thread that runs a Qt event loop. A change that comes after the first answer of the bus
// daemon to a call made after WatchName returned (GetAppList, say) is never missed.
class NameWatch {
 public:
  ~NameWatch();
  NameWatch(const NameWatch&) = delete;
  NameWatch& operator=(const NameWatch&) = delete;

 private:
  friend std::unique_ptr<NameWatch> WatchName(std::string_view, const Messenger&, uint32_t);
  NameWatch();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

inline constexpr const char* kWatchTeamField = "team";
inline constexpr const char* kWatchSignatureField = "signature";

// Starts watching `signature`; nullptr when it has no bus name, there is no bus, or the
// calling thread runs no Qt event loop.
std::unique_ptr<NameWatch> WatchName(std::string_view signature, const Messenger& target,
                                     uint32_t what);

// The running instances of `signature` (at most one on the bus: the name's owner).
std::vector<team_id> GetAppList(std::string_view signature);
// The instance that owns `signature`'s name now; empty when none does.
team_id OwnerOf(std::string_view signature);

// Does `team` own `signature` now? Answered by the bus daemon, never by a message field.
bool IsOwnedBy(std::string_view signature, const team_id& team);
// Who owns `signature` now, as the bus daemon says: B_OK with `*owner` its unique name (empty
// when nobody owns it); an error, and `*owner` empty, when the daemon could not be asked or did
// not answer within `timeout` (B_BUSY when it refused the question or its answer because a
// queue was full, B_TIMED_OUT when no answer came). B_BAD_VALUE for a signature without a bus
// name.
status_t AskOwner(std::string_view signature, team_id* owner, bigtime_t timeout);

// Asks the bus daemon, without waiting, for the process id of the connection `team`. `done`
// is called once, later, in the thread that owns the bus connection (so it must only hand the
// result on): B_OK with the id, or the error that came instead. Returns an error, and never
// calls `done`, without a bus.
using ProcessIdDone = std::function<void(status_t status, uint32_t pid)>;
status_t AskProcessOf(const team_id& team, bigtime_t timeout, ProcessIdDone done);

}  // namespace platform::roster

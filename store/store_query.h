#pragma once
// The query of the store: an owner's network of one generation, found by its three attributes
// ("CORTEXA:Generation", "CORTEXA:Id" 0, "CORTEXA:SignApp"). The server's lookups and aging
// and the trainer's and editor's presence check all ask it this way.
#include <cstdint>
#include <string>

#include "platform/core/query.h"
#include "platform/core/storage.h"

namespace store {

// Pushes "generation <op> `generation` and Id == 0 and SignApp == `owner`" onto `query`.
void PushOwnerPredicate(platform::Query& query, const std::string& owner, int32_t generation,
                        platform::query_op generationOp);

// How a lookup ended: found, or the step at which it stopped.
enum class Lookup {
  kFound,
  kVolumeRefused,  // the volume refuses queries
  kNotFetched,     // the query did not start
  kNoEntry,        // no network matches
  kNoPath,         // the match has no path
  kNoFolder,       // its path names no folder
  kNoName,         // it has no name
};

// Sets `query` (cleared first) on the volume `device` and looks for the owner's network of
// `generation`; `*path` is its full path when found.
Lookup LookUpNetwork(platform::Query& query, platform::dev_t device, const std::string& owner,
                     int32_t generation, std::string* path);

// LookUpNetwork on the volume of the query folder (platform::QueryDirectory(); the store
// directory when the program set none), by the file system as it is. A missing folder has
// no network (kNoEntry).
Lookup LookUpNetwork(const std::string& owner, int32_t generation, std::string* path);

}  // namespace store

#pragma once
// The query of the store: an owner's network of one generation, found by its three attributes
// ("CORTEXA:Generation", "CORTEXA:Id" 0, "CORTEXA:SignApp"). The server's lookups and aging
// and the trainer's and editor's presence check all ask it this way.
#include <cstdint>
#include <string>

#include <optional>

#include "platform/core/query.h"
#include "platform/core/result.h"
#include "platform/core/storage.h"

namespace store {

// Pushes "generation <op> `generation` and Id == 0 and SignApp == `owner`" onto `query`.
void PushOwnerPredicate(platform::Query& query, const std::string& owner, int32_t generation,
                        platform::query_op generationOp);

// Sets `query` (cleared first) on the volume `device` and looks for the owner's network of
// `generation`: its full path, or nothing when no network matches. A lookup that stops on the
// way fails with the server's words for the step (protocol ERR_*): the volume refuses queries
// (B_NOT_ALLOWED), the query does not start, or the match has no path, no folder or no name.
platform::Result<std::optional<std::string>> LookUpNetwork(platform::Query& query,
                                                           platform::dev_t device,
                                                           const std::string& owner,
                                                           int32_t generation);

// LookUpNetwork on the volume of the query folder (platform::QueryDirectory(); the store
// directory when the program set none), by the file system as it is. A missing folder has
// no network.
platform::Result<std::optional<std::string>> LookUpNetwork(const std::string& owner,
                                                           int32_t generation);

}  // namespace store

#pragma once
// The trainer's current network in the server's store: the file tagged "CORTEXA:Generation"
// 0, "CORTEXA:Id" 0 and "CORTEXA:SignApp" the trainer's signature, found by the same query as
// the presence check. Its identity (file name and a digest of its content) says which
// network a recognition profile belongs to.
#include <string>

#include "platform/status.h"

namespace typing {

// The path of the trainer's generation-0 network. B_ENTRY_NOT_FOUND when none is stored (or
// the store's volume cannot be queried). Queries the store folder (protocol::StoreDirectory())
// unless the program set another query folder.
platform::status_t StoredNetworkPath(std::string* path);

// recognition::NetworkIdentityOfFile of that file.
platform::status_t StoredNetworkIdentity(std::string* identity, std::string* error = nullptr);

}  // namespace typing

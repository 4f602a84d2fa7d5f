#pragma once
// The trainer's current network in the server's store: the file tagged "CORTEXA:Generation"
// 0, "CORTEXA:Id" 0 and "CORTEXA:SignApp" the trainer's signature, found by the store's own
// query (store/store_query.h), as the server finds it. Its identity (file name and a digest of its content) says which
// network a recognition profile belongs to.
#include <cstdint>
#include <string>

#include "platform/core/status.h"

namespace typing {

// The path of the trainer's generation-0 network. B_ENTRY_NOT_FOUND when none is stored (or
// the store's volume cannot be queried): store::LookUpNetwork on the store folder
// (store::StoreDirectory()) unless the program set another query folder.
platform::status_t StoredNetworkPath(std::string* path);

// What the choice of recogniser needs of a stored network.
struct StoredNetwork {
  std::string identity;     // recognition::NetworkIdentity of the file
  int32_t input_count = 0;  // its input layer's size; 0 when the engine cannot read the file
};

// The network file at `path`, read once (as recognition::NetworkIdentityOfFile reads it) for
// its identity and, by the store's reader of network files (store::InputLayerSize), its
// input layer.
platform::status_t ReadStoredNetwork(const std::string& path, StoredNetwork* network,
                                     std::string* error = nullptr);

// ReadStoredNetwork of the trainer's generation-0 network.
platform::status_t ReadStoredNetwork(StoredNetwork* network, std::string* error = nullptr);

// recognition::NetworkIdentityOfFile of that file.
platform::status_t StoredNetworkIdentity(std::string* identity, std::string* error = nullptr);

}  // namespace typing

#pragma once
// The trainer's current network in the server's store: the file tagged "CORTEXA:Generation"
// 0, "CORTEXA:Id" 0 and "CORTEXA:SignApp" the trainer's signature, found by the store's own
// query (store/store_query.h), as the server finds it. Its identity (file name and a digest of
// its content) says which network a recognition profile belongs to.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace typing {

// The path of the trainer's generation-0 network; nothing when none is stored. A store whose
// volume cannot be queried fails with the query's words: store::LookUpNetwork on the store
// folder (store::StoreDirectory()) unless the program set another query folder.
platform::Result<std::optional<std::string>> StoredNetworkPath();

// What the choice of recogniser needs of a stored network.
struct StoredNetwork {
  std::string identity;     // recognition::NetworkIdentity of the file
  int32_t input_count = 0;  // its input layer's size; 0 when the engine cannot read the file
  int32_t generation = 0;   // "CORTEXA:Generation": 0 the newest, down to store::OLDEST_GENERATION
};

// The network file at `path`, read once (as recognition::NetworkIdentityOfFile reads it) for
// its identity and, by the store's reader of network files (store::InputLayerSize), its
// input layer.
platform::Result<StoredNetwork> ReadStoredNetwork(const std::string& path);

// ReadStoredNetwork of the trainer's generation-0 network; nothing when none is stored.
platform::Result<std::optional<StoredNetwork>> ReadStoredNetwork();

// Every network of the trainer the store keeps, newest first (generation 0, -1, ... down to
// store::OLDEST_GENERATION; a generation without a network is left out). A file that cannot be
// read is left out too: no profile can be judged with it.
platform::Result<std::vector<StoredNetwork>> ReadStoredGenerations();

// The generation each of `identities` (a profile's ensemble) has among `stored`, in the same
// order; nothing when one of them is not stored (removed by hand, or aged out of the store).
std::optional<std::vector<int32_t>> GenerationsOf(const std::vector<std::string>& identities,
                                                  const std::vector<StoredNetwork>& stored);

// recognition::NetworkIdentityOfFile of that file. A profile needs a network to belong to:
// when none is stored (or the store cannot be asked) this fails, B_ENTRY_NOT_FOUND with "No
// network of the trainer is stored."; a file that cannot be read fails as ReadRegularFile.
platform::Result<std::string> StoredNetworkIdentity();

}  // namespace typing

/*
 * Turns a lookup in the store into a network's identity and input size: first the path is found,
 * then that file is read. Both values come from the same bytes, so they cannot describe two
 * different contents if the file is replaced meanwhile. "None stored" stays apart from a failed
 * lookup until StoredNetworkIdentity folds both into one error.
 */
#include "typing/stored_network.h"

#include "protocol/protocol.h"
#include "store/network_file.h"
#include "store/store_query.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"

namespace typing {

platform::Result<std::optional<std::string>> StoredNetworkPath() {
  return store::LookUpNetwork(protocol::CLAVITO_SIG, 0);
}

platform::Result<StoredNetwork> ReadStoredNetwork(const std::string& path) {
  const platform::Result<std::string> content =
      recognition::ReadRegularFile(path, recognition::kLargestNetworkFileBytes);
  if (!content.ok()) return content.status();
  StoredNetwork network;
  network.identity = recognition::NetworkIdentity(path, *content);
  network.input_count = store::InputLayerSize(*content);
  return network;
}

platform::Result<std::optional<StoredNetwork>> ReadStoredNetwork() {
  const platform::Result<std::optional<std::string>> path = StoredNetworkPath();
  if (!path.ok()) return path.status();
  // A success that holds nothing: callers must test ok() and then the optional before they use the
  // network.
  if (!path->has_value()) return std::optional<StoredNetwork>();
  platform::Result<StoredNetwork> network = ReadStoredNetwork(**path);
  if (!network.ok()) return network.status();
  return std::optional<StoredNetwork>(std::move(network).value());
}

platform::Result<std::string> StoredNetworkIdentity() {
  const platform::Result<std::optional<std::string>> path = StoredNetworkPath();
  if (!path.ok() || !path->has_value()) {
    return platform::Status(platform::B_ENTRY_NOT_FOUND, "No network of the trainer is stored.");
  }
  platform::Result<StoredNetwork> network = ReadStoredNetwork(**path);
  if (!network.ok()) return network.status();
  return std::move(network->identity);
}

}  // namespace typing

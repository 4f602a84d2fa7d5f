/*
 * Finds the trainer's networks through the store's query and describes them by identity, input
 * size and generation. A path is looked up first, then its file is read once, and identity and
 * input size both come from those same bytes. Walking the generations yields the list that
 * GenerationsOf searches to place a profile's identities.
 */
#include "typing/stored_network.h"

#include <algorithm>

#include "protocol/protocol.h"
#include "store/network_file.h"
#include "store/schema.h"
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
  // An empty store is a success holding an empty optional, so callers must check both layers
  // before dereferencing.
  if (!path->has_value()) return std::optional<StoredNetwork>();
  platform::Result<StoredNetwork> network = ReadStoredNetwork(**path);
  if (!network.ok()) return network.status();
  return std::optional<StoredNetwork>(std::move(network).value());
}

platform::Result<std::vector<StoredNetwork>> ReadStoredGenerations() {
  std::vector<StoredNetwork> stored;
  for (int32_t generation = 0; generation >= store::OLDEST_GENERATION; --generation) {
    const platform::Result<std::optional<std::string>> path =
        store::LookUpNetwork(protocol::CLAVITO_SIG, generation);
    // A failed query ends the whole walk, whereas a missing or unreadable generation costs only
    // its own entry.
    if (!path.ok()) return path.status();
    if (!path->has_value()) continue;
    platform::Result<StoredNetwork> network = ReadStoredNetwork(**path);
    if (!network.ok()) continue;
    // ReadStoredNetwork leaves this at 0, so without the assignment older networks would pass for
    // the newest.
    network->generation = generation;
    stored.push_back(std::move(network).value());
  }
  return stored;
}

std::optional<std::vector<int32_t>> GenerationsOf(const std::vector<std::string>& identities,
                                                  const std::vector<StoredNetwork>& stored) {
  std::vector<int32_t> generations;
  for (const std::string& identity : identities) {
    // With A at 0 and B at -1, asking for B, A gives -1, 0, and asking for A, C gives nothing. An
    // empty request gives an empty list, not nothing. If two entries share an identity, the
    // earlier one wins.
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const StoredNetwork& network) {
      return network.identity == identity;
    });
    if (found == stored.end()) return std::nullopt;
    generations.push_back(found->generation);
  }
  return generations;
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

#include "typing/stored_network.h"

#include "protocol/protocol.h"
#include "store/network_file.h"
#include "store/store_query.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"

namespace typing {

platform::status_t StoredNetworkPath(std::string* path) {
  platform::Result<std::optional<std::string>> found =
      store::LookUpNetwork(protocol::CLAVITO_SIG, 0);
  if (!found.ok() || !found->has_value()) return platform::B_ENTRY_NOT_FOUND;
  *path = std::move(**found);
  return platform::B_OK;
}

platform::status_t ReadStoredNetwork(const std::string& path, StoredNetwork* network,
                                     std::string* error) {
  const platform::Result<std::string> read =
      recognition::ReadRegularFile(path, recognition::kLargestNetworkFileBytes);
  if (!read.ok()) {
    if (error) *error = read.status().message();
    return read.status().code();
  }
  const std::string& content = *read;
  StoredNetwork result;
  result.identity = recognition::NetworkIdentity(path, content);
  result.input_count = store::InputLayerSize(content);
  *network = std::move(result);
  return platform::B_OK;
}

platform::status_t ReadStoredNetwork(StoredNetwork* network, std::string* error) {
  std::string path;
  const platform::status_t found = StoredNetworkPath(&path);
  if (found != platform::B_OK) {
    if (error) *error = "No network of the trainer is stored.";
    return found;
  }
  return ReadStoredNetwork(path, network, error);
}

platform::status_t StoredNetworkIdentity(std::string* identity, std::string* error) {
  StoredNetwork network;
  const platform::status_t read = ReadStoredNetwork(&network, error);
  if (read == platform::B_OK) *identity = std::move(network.identity);
  return read;
}

}  // namespace typing

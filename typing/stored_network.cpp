#include "typing/stored_network.h"

#include <sstream>

#include "engine/reseau_backpropagation.h"
#include "platform/query.h"
#include "platform/storage.h"
#include "protocol/protocol.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"

namespace typing {

platform::status_t StoredNetworkPath(std::string* path) {
  // The queries of this program scan the store folder; a program that set another folder
  // (a test) keeps it.
  if (platform::QueryDirectory().empty()) platform::SetQueryDirectory(protocol::StoreDirectory());
  const platform::dev_t device = platform::dev_for_path(platform::QueryDirectory());
  if (device < 0) return platform::B_ENTRY_NOT_FOUND;  // no store folder yet

  platform::Query query;
  if (query.SetVolume(platform::Volume(device)) == platform::B_NOT_ALLOWED)
    return platform::B_ENTRY_NOT_FOUND;
  query.PushAttr(protocol::ATTR_GENERATION);
  query.PushInt32(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushAttr(protocol::ATTR_ID);
  query.PushInt64(0);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  query.PushAttr(protocol::ATTR_SIGN_APP);
  query.PushString(protocol::CLAVITO_SIG);
  query.PushOp(platform::query_op::B_EQ);
  query.PushOp(platform::query_op::B_AND);
  if (query.Fetch() != platform::B_OK) return platform::B_ENTRY_NOT_FOUND;
  platform::Entry entry;
  if (query.GetNextEntry(&entry) != platform::B_OK) return platform::B_ENTRY_NOT_FOUND;
  return entry.GetPath(path);
}

platform::status_t ReadStoredNetwork(const std::string& path, StoredNetwork* network,
                                     std::string* error) {
  std::string content;
  const platform::status_t read = recognition::ReadRegularFile(
      path, recognition::kLargestNetworkFileBytes, &content, error);
  if (read != platform::B_OK) return read;
  StoredNetwork result;
  result.identity = recognition::NetworkIdentity(path, content);
  Reseau_Backpropagation engine;
  std::istringstream file(content);
  engine.Lecture(file);
  if (engine.Construction_Error().empty()) result.input_count = engine.Recup_NombreNeur_Dans_Couche(0);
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

#include "store/store_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/network_file.h"
#include "store/store_scan.h"

namespace store {
namespace {

bool ComesFirst(const ListedNetwork& a, const ListedNetwork& b) {
  if (a.owner != b.owner) return a.owner < b.owner;
  if (a.generation != b.generation) return a.generation > b.generation;
  if (a.modifiedNanoseconds != b.modifiedNanoseconds) return a.modifiedNanoseconds > b.modifiedNanoseconds;
  return a.fileName > b.fileName;
}

}  // namespace

std::variant<std::vector<ListedNetwork>, std::string> ListStore(
    const std::string& directory, const std::optional<std::string>& owner) {
  int error = 0;
  std::vector<ScannedFile> files = ScanStoreDirectory(directory, &error);
  std::vector<ListedNetwork> networks;
  if (error == ENOENT) return networks;
  if (error != 0) return "cannot read the store " + directory + ": " + std::strerror(error);
  for (ScannedFile& file : files) {
    // The stored owner ends with its NUL; a NUL inside belongs to the owner, as the server's
    // queries compare the text whole.
    if (!file.IsTaggedNetwork() || (owner && *file.owner != *owner)) continue;
    ListedNetwork network;
    network.owner = std::move(*file.owner);
    network.generation = *file.generation;
    network.fileName = std::move(file.name);
    network.path = std::move(file.path);
    network.modifiedNanoseconds = file.modified_ns;
    network.layers = ReadLayerSizes(network.path);
    network.readable = IsReadableNetworkFile(network.path);
    networks.push_back(std::move(network));
  }
  std::sort(networks.begin(), networks.end(), ComesFirst);
  return networks;
}

}  // namespace store

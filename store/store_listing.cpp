/*
 * Builds a sorted listing of the store from a directory scan rather than a query. Scanned files
 * that are not tagged networks, or belong to another owner than the one asked for, are dropped;
 * the rest are opened by path for their layer sizes and readability, then sorted.
 */
#include "store/store_listing.h"

#include <algorithm>

#include "store/network_file.h"
#include "store/store_scan.h"

namespace store {
namespace {

// Larger generations come first, so 0 precedes -1. Equal generations fall back to the newer time,
// then to the file name compared as text, which keeps the order repeatable.
bool ComesFirst(const ListedNetwork& a, const ListedNetwork& b) {
  if (a.owner != b.owner) return a.owner < b.owner;
  if (a.generation != b.generation) return a.generation > b.generation;
  if (a.modifiedNanoseconds != b.modifiedNanoseconds) return a.modifiedNanoseconds > b.modifiedNanoseconds;
  return a.fileName > b.fileName;
}

}  // namespace

platform::Result<std::vector<ListedNetwork>> ListStore(const std::string& directory,
                                                       const std::optional<std::string>& owner) {
  platform::Result<std::vector<ScannedFile>> scanned = ScanStoreDirectory(directory);
  if (!scanned.ok()) return scanned.status();
  std::vector<ListedNetwork> networks;
  for (ScannedFile& file : *scanned) {
    // The stored owner ends with its NUL; a NUL inside belongs to the owner, as the server's
    // queries compare the text whole.
    if (!file.IsTaggedNetwork() || (owner && *file.owner != *owner)) continue;
    ListedNetwork network;
    network.owner = std::move(*file.owner);
    network.generation = *file.generation;
    network.fileName = std::move(file.name);
    network.path = std::move(file.path);
    network.modifiedNanoseconds = file.modified_ns;
    // Both reads use network.path, because file.path has been moved from by now.
    network.layers = ReadLayerSizes(network.path);
    network.readable = IsReadableNetworkFile(network.path);
    networks.push_back(std::move(network));
  }
  std::sort(networks.begin(), networks.end(), ComesFirst);
  return networks;
}

}  // namespace store

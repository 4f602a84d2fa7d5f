/*
 * Lists the tagged networks of a store directory, for one owner or for all. Tags and modification
 * time are read through one descriptor per file, and an entry without valid tags is passed over.
 * Layer sizes and readability come from opening the path again, so a tagged file with damaged
 * contents is still listed, with no layers or marked unreadable.
 */
#include "server/network_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/file_descriptor.h"
#include "platform/storage.h"
#include "protocol/protocol.h"
#include "server/network_check.h"

namespace server {

namespace {

// Limits what a damaged count can make ReadLayerSizes allocate.
constexpr int32_t kMostLayers = 1000;
constexpr int64_t kLongestOwner = 4096;

// Fixed-size tags pass equal bounds, such as 8 and 8; for the owner, info->size then sets the
// buffer's length.
bool AttributeIs(int fd, const char* name, platform::type_code type, int64_t minSize,
                 int64_t maxSize, platform::attr_info* info) {
  return platform::fs_stat_attr(fd, name, info) == platform::B_OK && info->type == type &&
         info->size >= minSize && info->size <= maxSize;
}

// The three attributes of a tagged network; false when one is missing, mistyped or the
// identifier is not 0.
bool ReadTags(int fd, std::string* owner, int32_t* generation) {
  platform::attr_info info;
  int64_t identifier = -1;
  if (!AttributeIs(fd, protocol::ATTR_ID, protocol::ATTR_ID_TYPE, 8, 8, &info) ||
      platform::fs_read_attr(fd, protocol::ATTR_ID, protocol::ATTR_ID_TYPE, 0, &identifier, 8) != 8 ||
      identifier != 0) {
    return false;
  }
  if (!AttributeIs(fd, protocol::ATTR_GENERATION, protocol::ATTR_GENERATION_TYPE, 4, 4, &info) ||
      platform::fs_read_attr(fd, protocol::ATTR_GENERATION, protocol::ATTR_GENERATION_TYPE, 0,
                             generation, 4) != 4) {
    return false;
  }
  if (!AttributeIs(fd, protocol::ATTR_SIGN_APP, protocol::ATTR_SIGN_APP_TYPE, 1, kLongestOwner, &info)) {
    return false;
  }
  // The minimum size of 1 tested above keeps this text non-empty, as text.back() needs.
  std::string text(size_t(info.size), '\0');
  if (platform::fs_read_attr(fd, protocol::ATTR_SIGN_APP, protocol::ATTR_SIGN_APP_TYPE, 0,
                             text.data(), text.size()) != ssize_t(text.size())) {
    return false;
  }
  // The stored text ends with its NUL; a NUL inside belongs to the owner, as the server's
  // queries compare the text whole.
  if (text.back() == '\0') text.pop_back();
  *owner = std::move(text);
  return true;
}

// Owners ascend and the rest descends: generations 3 and 5 of one owner list as 5, 3. The file
// name settles equal times, so the result doesn't depend on directory order.
bool ComesFirst(const StoredNetwork& a, const StoredNetwork& b) {
  if (a.owner != b.owner) return a.owner < b.owner;
  if (a.generation != b.generation) return a.generation > b.generation;
  if (a.modifiedNanoseconds != b.modifiedNanoseconds) return a.modifiedNanoseconds > b.modifiedNanoseconds;
  return a.fileName > b.fileName;
}

}  // namespace

// A file starting with 0 3 17 8 1 gives {17, 8, 1}. A bad count or size gives an empty list, never
// a partial one.
std::vector<int32_t> ReadLayerSizes(const std::string& path) {
  std::ifstream file(path);
  int64_t identifier = 0;
  int32_t count = 0;
  if (!(file >> identifier >> count) || count < 2 || count > kMostLayers) return {};
  std::vector<int32_t> layers(size_t(count), 0);
  for (int32_t& size : layers) {
    if (!(file >> size) || size < 1) return {};
  }
  return layers;
}

std::variant<std::vector<StoredNetwork>, std::string> ListStore(
    const std::string& directory, const std::optional<std::string>& owner) {
  namespace fs = std::filesystem;
  std::vector<StoredNetwork> networks;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return networks;
    return "cannot read the store " + directory + ": " + error.message();
  }
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    std::error_code statusError;
    if (!fs::is_regular_file(entry.symlink_status(statusError)) || statusError) continue;
    const std::string path = entry.path().string();
    // O_NOFOLLOW refuses a link put in place since the type test, and O_NONBLOCK keeps a FIFO from
    // stalling the listing.
    const platform::FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.valid()) continue;
    StoredNetwork network;
    if (!ReadTags(file.get(), &network.owner, &network.generation)) continue;
    if (owner && network.owner != *owner) continue;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) continue;
    network.modifiedNanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    network.fileName = entry.path().filename().string();
    network.path = path;
    network.layers = ReadLayerSizes(path);
    network.readable = IsReadableNetworkFile(path);
    networks.push_back(std::move(network));
  }
  // A failed increment also ends the loop, so the partial list is dropped here instead of passing
  // for a complete one.
  if (error) return "cannot read the store " + directory + ": " + error.message();
  std::sort(networks.begin(), networks.end(), ComesFirst);
  return networks;
}

}  // namespace server

#pragma once
// Reads the network store directly, without the server and without changing anything: the
// tagged networks, their owners, generations, times and layer sizes, for listings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace store {

// One tagged network file of the store.
struct ListedNetwork {
  std::string owner;     // "CORTEXA:SignApp"
  int32_t generation = 0;  // "CORTEXA:Generation"
  std::string fileName;
  std::string path;
  int64_t modifiedNanoseconds = 0;  // since 1970, UTC
  std::vector<int32_t> layers;      // from the file's header; empty when it cannot be read
  bool readable = true;             // the engine reads it whole (IsReadableNetworkFile)
};

// Every regular file of `directory` that carries the three store attributes with their types
// and an identifier of 0 (ScannedFile::IsTaggedNetwork), optionally only those of `owner`
// (case-sensitive), ordered by owner, then generation 0 first, then newest first. Each file is
// read through the engine's reader to tell whether it can be run. A missing directory is an
// empty store; a directory that cannot be read fails, saying why.
platform::Result<std::vector<ListedNetwork>> ListStore(const std::string& directory,
                                                       const std::optional<std::string>& owner);

}  // namespace store

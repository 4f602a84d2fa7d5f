#pragma once
// Reading the store directory as it lies on disk, for the start-up repair and the listing:
// every regular file with the store attributes it carries, and the order of an owner's
// networks by age.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace store {

// One regular file of the store directory.
struct ScannedFile {
  std::string path;
  std::string name;
  std::optional<int32_t> generation;  // "CORTEXA:Generation" of its type and size
  std::optional<std::string> owner;   // "CORTEXA:SignApp" without its terminating NUL
  std::optional<int64_t> id;          // "CORTEXA:Id" of its type and size
  bool has_id_attribute = false;      // an identifier of any type or size
  // "COGITRON:EntryNumber", the server's own count: only a value of its type and size from 0 to
  // LARGEST_ENTRY_NUMBER that no other tagged network of the directory carries.
  std::optional<int64_t> entry_number;
  bool marked_unreadable = false;     // carries "COGITRON:Unreadable"
  int64_t modified_ns = 0;            // modification time (stamped when the network entered)

  // Carries all three attributes with identifier 0: one of the owner's networks.
  bool IsTaggedNetwork() const { return generation && owner && id && *id == 0; }
};

// Names the store gives its files: "<second>" or "<second>-<n>" (decimal, the second may be
// negative), nothing else.
bool IsNetworkFileName(std::string_view name);

// The regular files of `directory`, in no order; none when it is missing. An entry number that
// two tagged networks share is dropped from both: neither can be told the newer by it. A directory that
// cannot be read fails with the system's words ("cannot read the store <directory>: ...").
platform::Result<std::vector<ScannedFile>> ScanStoreDirectory(const std::string& directory);

// Orders one owner's networks newest first: higher generation first; among equal generations
// (a crash while aging leaves such) the greater entry number, a file with one before a file
// without (entered by a server that did not count), then the later entry time, then the
// greater name. The clock decides only between files without entry numbers.
void SortNewestFirst(std::vector<ScannedFile>& networks);

}  // namespace store

#pragma once
// Reading a document whole and writing it back whole, without ever losing the old file: a
// save writes a temporary file in the document's folder, checks every write, and renames it
// over the target only when all of it is on disk; the target keeps its permission bits. What
// was read or written is remembered (DiskVersion), so that a save can tell whether another
// program changed the file meanwhile.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/status.h"

namespace editor {

// The document a path names: a symbolic link is followed to its target, whose path this is.
// Empty when the path cannot be resolved (it does not exist).
std::string ResolveDocumentPath(const std::string& path);

// The whole content of a file, bytes as they are. An error status when it cannot be opened
// or read; `*bytes` is then untouched.
platform::status_t ReadDocument(const std::string& path, std::string* bytes);

// What a save did.
struct SaveResult {
  platform::status_t status = platform::B_OK;  // B_OK, or why it failed
  std::string reason;                          // the system's words for the failure
  bool ok() const { return status == platform::B_OK; }
};

// Replaces the file at `path` by `bytes`, or leaves it as it was when anything fails.
SaveResult WriteDocument(const std::string& path, const std::string& bytes);

// What a document on disk was when the editor last read or wrote it: its size, its
// modification time and the hash of its bytes.
struct DiskVersion {
  int64_t size = 0;
  int64_t modified_ns = 0;
  std::string sha256;
};

// The version of the file at `path` whose bytes were `bytes` (just read or written);
// nothing when the file cannot be looked at.
std::optional<DiskVersion> VersionOnDisk(const std::string& path, const std::string& bytes);

// Whether the file at `path` is no longer `known`: gone, another size or modification time,
// or, when those match, other bytes.
bool ChangedOnDisk(const std::string& path, const DiskVersion& known);

}  // namespace editor

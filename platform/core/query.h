#pragma once
// Attribute queries. A predicate is pushed in reverse Polish order and evaluated over the
// files of the query directory (see SetQueryDirectory) when that directory lies on the
// queried volume; on any other volume a query finds nothing. Queries do not consult the
// indexes of fs_create_index: those are known only to the process that made them, and a
// client's query must find the files that the server tagged.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/storage.h"

namespace platform {

// The directory that queries scan: a process-wide value, set once at start-up (the store
// directory) before any query runs.
void SetQueryDirectory(std::string directory);
std::string QueryDirectory();

class Volume {
 public:
  explicit Volume(dev_t device = -1) : device_(device) {}
  dev_t Device() const { return device_; }

 private:
  dev_t device_;
};

// A file found by a query.
class Entry {
 public:
  Entry() = default;
  explicit Entry(std::string path) : path_(std::move(path)) {}
  bool IsValid() const { return !path_.empty(); }
  // Full path; B_ENTRY_NOT_FOUND for an empty entry.
  status_t GetPath(std::string* path) const;
  // Leaf name; B_ENTRY_NOT_FOUND for an empty entry.
  status_t GetName(std::string* name) const;

 private:
  std::string path_;
};

enum class query_op { B_EQ, B_LE, B_AND };

// How a query reads attributes and learns whether a volume supports them; tests replace it
// to stand for file systems that are not at hand.
class AttributeFileSystem {
 public:
  virtual ~AttributeFileSystem() = default;
  virtual bool SupportsUserAttributes(const std::string& directory) const = 0;
};

// The file system as it is: a directory supports user attributes unless reading one from it
// answers "not supported". Queries made without an AttributeFileSystem use this one.
const AttributeFileSystem& SystemAttributeFileSystem();

class Query {
 public:
  Query();
  // A query that asks `fs` (not owned, must outlive the query) whether volumes support attributes.
  explicit Query(const AttributeFileSystem& fs);
  // A query moved from may only be assigned to or destroyed.
  Query(Query&&) noexcept;
  Query& operator=(Query&&) noexcept;
  ~Query();

  // Forgets the predicate, the volume and any started query.
  void Clear();
  // B_NOT_ALLOWED when the volume's files cannot carry user extended attributes; B_BAD_VALUE
  // or B_ENTRY_NOT_FOUND for a device that is no volume (Fetch then fails with the same).
  status_t SetVolume(const Volume& volume);
  void PushAttr(std::string_view name);
  void PushInt32(int32_t value);
  void PushInt64(int64_t value);
  void PushString(std::string_view value, bool caseInsensitive = false);
  void PushOp(query_op op);
  // Starts the query: B_OK (0), or an error for a malformed predicate or an unusable volume.
  status_t Fetch();
  // One matching entry per call, in no defined order, then B_ENTRY_NOT_FOUND (also when no
  // query was started). Attributes are read as entries are delivered: a comparison with a
  // missing attribute or one of another type than the value does not match. A stored string
  // is compared whole, without its one terminating NUL.
  status_t GetNextEntry(Entry* entry);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform

/*
 * Keeps typed values in extended attributes of open files, makes directory trees, finds device
 * numbers and records indexes for this process. Writing joins type code and value in one buffer
 * and hands it over in a single call, so the two change together; reading and stat load the stored
 * bytes through StoredAttribute and take them apart again. The index calls work on a table in
 * memory, under its mutex, and leave the volume alone. Failures are reported as statuses in the
 * return value, which some functions share with a byte count or device number.
 */
#include "platform/core/storage.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/attribute_io.h"

namespace platform {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir that counts an existing directory as made.
status_t MakeOneDirectory(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0) return B_OK;
  // stat follows symbolic links, so a link to a directory counts as made, while a plain file or a
  // dangling link of that name gives B_FILE_EXISTS.
  if (errno == EEXIST) return IsDirectory(path) ? B_OK : B_FILE_EXISTS;
  return StatusFromErrno(errno);
}

// Tries the full path first and climbs only when a parent is missing. For "/a/b/c" with just "/a"
// present, c fails, b is made by the recursive call, then c is tried again.
status_t MakeDirectories(const std::string& path, mode_t mode) {
  const status_t made = MakeOneDirectory(path, mode);
  if (made != B_ENTRY_NOT_FOUND || errno != ENOENT) return made;
  // A parent is missing: make the parents, then this one.
  size_t slash = path.find_last_of('/');
  // A relative name such as "logs" has no parent to make, so the first failure stands.
  if (slash == std::string::npos) return made;
  while (slash > 0 && path[slash - 1] == '/') --slash;
  if (slash == 0) return made;  // the root always exists
  const status_t parents = MakeDirectories(path.substr(0, slash), mode);
  if (parents != B_OK) return parents;
  // Another process may have made the directory meanwhile; that still gives B_OK.
  return MakeOneDirectory(path, mode);
}

struct IndexRegistry {
  std::mutex lock;
  // Keyed by device and name, so one name can have a different type on another volume.
  std::map<std::pair<dev_t, std::string>, type_code> indexes;
};

IndexRegistry& Indexes() {
  // Never destroyed: detached worker threads may still use it while the process exits.
  static IndexRegistry* const registry = new IndexRegistry;
  return *registry;
}

}  // namespace

status_t create_directory(const std::string& path, mode_t mode) {
  if (path.empty()) return B_BAD_VALUE;
  // "/a/b//" becomes "/a/b", while "/" keeps its one slash.
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  return MakeDirectories(trimmed, mode);
}

dev_t dev_for_path(const std::string& path) {
  if (path.empty()) return B_BAD_VALUE;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return StatusFromErrno(errno);
  // Device numbers of real volumes fit; one that does not cannot be told apart from an error.
  if (info.st_dev > ::dev_t(INT32_MAX)) return B_UNSUPPORTED;
  return dev_t(info.st_dev);
}

status_t fs_create_index(dev_t device, const std::string& name, type_code type, uint32_t) {
  if (device < 0 || name.empty()) return B_BAD_VALUE;
  IndexRegistry& registry = Indexes();
  std::lock_guard guard(registry.lock);
  // try_emplace leaves an existing entry as it is, so a call with a conflicting type changes
  // nothing.
  const auto [it, added] = registry.indexes.try_emplace({device, name}, type);
  if (!added && it->second != type) return B_BAD_TYPE;
  return B_OK;
}

status_t fs_stat_index(dev_t device, const std::string& name, type_code* type) {
  IndexRegistry& registry = Indexes();
  std::lock_guard guard(registry.lock);
  const auto it = registry.indexes.find({device, name});
  if (it == registry.indexes.end()) return B_ENTRY_NOT_FOUND;
  if (type != nullptr) *type = it->second;
  return B_OK;
}

ssize_t fs_write_attr(int fd, const std::string& name, type_code type, off_t pos,
                      const void* buffer, size_t size) {
  if (name.empty() || pos != 0 || (buffer == nullptr && size != 0)) return B_BAD_VALUE;
  // Keeps the sum below from wrapping and the returned count within ssize_t.
  if (size > SSIZE_MAX - sizeof type) return B_BAD_VALUE;
  std::vector<std::byte> stored(sizeof type + size);
  std::memcpy(stored.data(), &type, sizeof type);
  if (size != 0) std::memcpy(stored.data() + sizeof type, buffer, size);
  if (::fsetxattr(fd, ExtendedAttributeName(name).c_str(), stored.data(), stored.size(), 0) != 0)
    return StatusFromErrno(errno);
  return ssize_t(size);
}

ssize_t fs_read_attr(int fd, const std::string& name, type_code type, off_t pos, void* buffer,
                     size_t size) {
  if (name.empty() || pos < 0 || (buffer == nullptr && size != 0)) return B_BAD_VALUE;
  StoredAttribute stored;
  if (const status_t read = stored.ReadFrom(fd, ExtendedAttributeName(name)); read != B_OK)
    return read;
  if (type != B_ANY_TYPE && stored.Type() != type) return B_BAD_TYPE;
  const std::span<const std::byte> value = stored.Value();
  // Reading at or past the end gives 0. The test must precede the subtraction, which would wrap:
  // with 10 bytes stored, pos 8 and size 16, count is 2.
  if (size_t(pos) >= value.size()) return 0;
  const size_t count = std::min(size, value.size() - size_t(pos));
  if (count != 0) std::memcpy(buffer, value.data() + pos, count);
  return ssize_t(count);
}

status_t fs_stat_attr(int fd, const std::string& name, attr_info* info) {
  if (name.empty() || info == nullptr) return B_BAD_VALUE;
  StoredAttribute stored;
  if (const status_t read = stored.ReadFrom(fd, ExtendedAttributeName(name)); read != B_OK)
    return read;
  info->type = stored.Type();
  info->size = int64_t(stored.Value().size());
  return B_OK;
}

status_t fs_remove_attr(int fd, const std::string& name) {
  if (name.empty()) return B_BAD_VALUE;
  if (::fremovexattr(fd, ExtendedAttributeName(name).c_str()) == 0) return B_OK;
  // ENODATA is how Linux reports an attribute that is absent.
  return errno == ENODATA ? B_ENTRY_NOT_FOUND : StatusFromErrno(errno);
}

}  // namespace platform

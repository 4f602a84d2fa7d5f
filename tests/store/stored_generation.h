#pragma once
// The attributes of a stored network file as the store tags it: "CORTEXA:Generation" and
// "COGITRON:EntryNumber", when the file has them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/storage.h"
#include "store/schema.h"

// The fixed-size attribute `name` of type `type` of the file at `path`, when it has one.
template <typename T>
std::optional<T> StoredAttribute(const std::string& path, const char* name, platform::type_code type) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  T value{};
  const ssize_t got = platform::fs_read_attr(fd, name, type, 0, &value, sizeof value);
  ::close(fd);
  if (got != ssize_t(sizeof value)) return std::nullopt;
  return value;
}

inline std::optional<int32_t> StoredGeneration(const std::string& path) {
  return StoredAttribute<int32_t>(path, store::ATTR_GENERATION, store::ATTR_GENERATION_TYPE);
}

inline std::optional<int64_t> StoredEntryNumber(const std::string& path) {
  return StoredAttribute<int64_t>(path, store::ATTR_ENTRY_NUMBER, store::ATTR_ENTRY_NUMBER_TYPE);
}

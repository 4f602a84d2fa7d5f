#pragma once
// The "CORTEXA:Generation" attribute of a stored network file, when it has one.
#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/core/storage.h"
#include "store/schema.h"

inline std::optional<int32_t> StoredGeneration(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int32_t generation = 0;
  const ssize_t got = platform::fs_read_attr(fd, store::ATTR_GENERATION,
                                             store::ATTR_GENERATION_TYPE, 0, &generation,
                                             sizeof generation);
  ::close(fd);
  if (got != ssize_t(sizeof generation)) return std::nullopt;
  return generation;
}

#include "platform/core/attribute_io.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Most attributes are small: a first read into this much usually needs no second call.
constexpr size_t kFirstReadSize = 256;
// The largest value Linux allows for one extended attribute.
constexpr size_t kMaxStoredSize = 64 * 1024;

}  // namespace

std::string ExtendedAttributeName(std::string_view name) {
  std::string full = "user.";
  full.append(name);
  return full;
}

template <typename Get>
status_t StoredAttribute::ReadWith(Get get) {
  if (raw_.size() < kFirstReadSize) raw_.resize(kFirstReadSize);
  // The value may grow between asking for its size and reading it: try a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t got = get(raw_.data(), raw_.size());
    if (got >= 0) {
      if (size_t(got) < kTypeSize) return B_BAD_DATA;
      size_ = size_t(got);
      std::memcpy(&type_, raw_.data(), kTypeSize);
      return B_OK;
    }
    if (errno != ERANGE) return errno == ENODATA ? B_ENTRY_NOT_FOUND : StatusFromErrno(errno);
    const ssize_t needed = get(nullptr, 0);
    if (needed < 0) return errno == ENODATA ? B_ENTRY_NOT_FOUND : StatusFromErrno(errno);
    if (size_t(needed) > kMaxStoredSize) return B_BAD_DATA;
    raw_.resize(size_t(needed) > raw_.size() ? size_t(needed) : raw_.size() * 2);
  }
  return B_BUSY;
}

status_t StoredAttribute::ReadFrom(int fd, const std::string& xattr_name) {
  return ReadWith([&](void* buffer, size_t size) {
    return fgetxattr(fd, xattr_name.c_str(), buffer, size);
  });
}

status_t StoredAttribute::ReadFrom(const std::string& path, const std::string& xattr_name) {
  return ReadWith([&](void* buffer, size_t size) {
    return lgetxattr(path.c_str(), xattr_name.c_str(), buffer, size);
  });
}

}  // namespace platform

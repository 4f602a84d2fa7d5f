#pragma once
// Internal to platform/: reading and writing the stored form of typed attributes, the
// extended attribute "user.<name>" holding a 4-byte type code (host order) and the value.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/status.h"
#include "platform/core/type_codes.h"

namespace platform {

// The extended attribute that holds attribute `name`.
std::string ExtendedAttributeName(std::string_view name);

// One stored attribute as read: its type code and its value bytes. Reading into the same
// object again reuses its buffer.
class StoredAttribute {
 public:
  // The type code and the value of the last successful read (nothing before one).
  type_code Type() const { return type_; }
  std::span<const std::byte> Value() const {
    if (raw_.size() < size_) return {};
    return std::span<const std::byte>(raw_).subspan(kTypeSize, size_ - kTypeSize);
  }

  // Reads the extended attribute `xattr_name` of the open file `fd`. B_ENTRY_NOT_FOUND when
  // the file has none, B_BAD_DATA when it is too short to hold a type code.
  status_t ReadFrom(int fd, const std::string& xattr_name);
  // The same for the file at `path`, itself and not a symbolic link's target.
  status_t ReadFrom(const std::string& path, const std::string& xattr_name);

 private:
  static constexpr size_t kTypeSize = sizeof(type_code);
  template <typename Get>
  status_t ReadWith(Get get);

  std::vector<std::byte> raw_;
  size_t size_ = kTypeSize;
  type_code type_ = 0;
};

}  // namespace platform

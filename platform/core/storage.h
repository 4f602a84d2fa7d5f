#pragma once
// Typed file attributes (user extended attributes), directories and volumes.
// Attribute N of a file is the extended attribute "user.N"; its value is the 4-byte type code
// in host order followed by the raw value bytes, also in host order.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/status.h"
#include "platform/core/type_codes.h"

namespace platform {

using dev_t = int32_t;

struct attr_info {
  type_code type = 0;
  int64_t size = 0;  // bytes of the value, without the type code
};

// Creates `path` and every missing parent with `mode`; B_OK also when it exists already.
status_t create_directory(const std::string& path, mode_t mode);
// The device number of the volume holding `path`; a negative status when it cannot be known.
dev_t dev_for_path(const std::string& path);

// Makes attribute `name` of `type` searchable on `device`. The index is recorded for this
// process; creating one that exists already is B_OK (B_BAD_TYPE when it has another type).
status_t fs_create_index(dev_t device, const std::string& name, type_code type, uint32_t flags);
// The type of the index `name` recorded for `device`; B_ENTRY_NOT_FOUND when there is none.
status_t fs_stat_index(dev_t device, const std::string& name, type_code* type);

// Writes `size` bytes at `pos` (0) of attribute `name`, replacing its whole value and type;
// gives the bytes written, or a negative status (B_BAD_VALUE for a `pos` other than 0).
ssize_t fs_write_attr(int fd, const std::string& name, type_code type, off_t pos,
                      const void* buffer, size_t size);
// Reads up to `size` bytes of the value of attribute `name` from `pos`; gives the bytes read,
// or a negative status (B_ENTRY_NOT_FOUND when the file has no such attribute, B_BAD_TYPE
// when it has another type than `type`; B_ANY_TYPE reads any type).
ssize_t fs_read_attr(int fd, const std::string& name, type_code type, off_t pos, void* buffer,
                     size_t size);
// Type and size of attribute `name`.
status_t fs_stat_attr(int fd, const std::string& name, attr_info* info);
// Removes attribute `name`; B_ENTRY_NOT_FOUND when the file has none.
status_t fs_remove_attr(int fd, const std::string& name);

}  // namespace platform

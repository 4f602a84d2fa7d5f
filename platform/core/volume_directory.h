#pragma once
// Internal to platform/: finding a directory on a volume known only by its device number.
#include <string>

#include "platform/core/storage.h"

namespace platform {

// A directory on `device` whose file system stands for the whole volume: the query
// directory when it lies there, otherwise the volume's mount point; empty when none is known.
std::string DirectoryOnDevice(dev_t device, const std::string& query_directory);

}  // namespace platform

#pragma once
// Whether a stored network file can be run: read whole by the engine's reader, as a thinking
// job reads it. A file cut short (a power loss before its data reached the disk) cannot.
#include <string>

namespace server {

// True when the engine reads `path` into a network of at least two layers.
bool IsReadableNetworkFile(const std::string& path);

}  // namespace server

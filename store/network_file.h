#pragma once
// The reader of a network file: its header (layer sizes) read as plain text, and whether the
// engine's reader of network files reads it whole, as a thinking job reads it. A file cut
// short (a power loss before its data reached the disk) cannot be run.
#include <cstdint>
#include <string>
#include <vector>

namespace store {

// True when the engine reads `path` into a network of at least two layers.
bool IsReadableNetworkFile(const std::string& path);

// The layer sizes in the header of a network file (identifier, layer count, sizes); empty when
// the header cannot be read or is not plausible.
std::vector<int32_t> ReadLayerSizes(const std::string& path);

// The size of the input layer of the network text `content`, read by the engine's reader of
// network files; 0 when the engine cannot read it.
int32_t InputLayerSize(const std::string& content);

}  // namespace store

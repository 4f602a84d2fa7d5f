#pragma once
// cogitron-cli's listing of the network store: the store is read by the store's own listing
// code (store/store_listing.h); this formats what it found.
#include <cstdint>
#include <string>
#include <vector>

#include "store/store_listing.h"

namespace cli {

using store::ListedNetwork;
using store::ListStore;

// "2024-05-01T12:34:56Z".
std::string FormatUtcTime(int64_t nanosecondsSince1970);

// One line per network: owner, generation, file name, time, layer sizes ("17,8,1", or "?"),
// separated by tabs, and a last column "unreadable" for a file the engine cannot read.
std::string FormatListText(const std::vector<ListedNetwork>& networks);
// A JSON array of objects with "owner", "generation", "file", "path", "modified" and
// "layers" (an array of numbers, empty when unreadable) and "readable" (false for a file the
// engine cannot read), ending with a new line.
std::string FormatListJson(const std::vector<ListedNetwork>& networks);
// The paths of the networks the engine cannot read, after a line that says how many;
// empty when all can be read.
std::string UnreadableReport(const std::vector<ListedNetwork>& networks);

}  // namespace cli

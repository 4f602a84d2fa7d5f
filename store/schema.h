#pragma once
// The schema of the network store, shared with every program that reads it: the directory,
// the three typed attributes by which a network file is found, and the server's own entry
// number beside them.
#include <cstdint>
#include <string>

#include "platform/core/type_codes.h"
#include "platform/core/xdg_dir.h"

namespace store {

inline constexpr const char* ATTR_GENERATION = "CORTEXA:Generation";  // int32, 0 .. -4
inline constexpr const char* ATTR_SIGN_APP = "CORTEXA:SignApp";       // string, NUL stored
inline constexpr const char* ATTR_ID = "CORTEXA:Id";                  // int64, always 0
inline constexpr platform::type_code ATTR_GENERATION_TYPE = platform::B_INT32_TYPE;
inline constexpr platform::type_code ATTR_SIGN_APP_TYPE = platform::B_STRING_TYPE;
inline constexpr platform::type_code ATTR_ID_TYPE = platform::B_INT64_TYPE;
inline constexpr int32_t OLDEST_GENERATION = -4;
// The server's own attribute beside the three above (other programs ignore it): the entry
// number of a network, counted up by the store, so that the order of entries never depends on
// the clock.
inline constexpr const char* ATTR_ENTRY_NUMBER = "COGITRON:EntryNumber";  // int64, from 1
inline constexpr platform::type_code ATTR_ENTRY_NUMBER_TYPE = platform::B_INT64_TYPE;
// The highest entry number the store gives or believes: a value above it (or below 0) was not
// written by the store, and the count stops there rather than wrap.
inline constexpr int64_t LARGEST_ENTRY_NUMBER = int64_t(1) << 53;
// The server's mark on a network it found unreadable and could not set aside: the file has lost
// its identifier, so no query finds it, and the start-up repair keeps it (never removes it) and
// tries again to set it aside. Its value is not read.
inline constexpr const char* ATTR_UNREADABLE = "COGITRON:Unreadable";  // int32 1

// The store directory: $XDG_DATA_HOME/cogitron, by default ~/.local/share/cogitron.
inline std::string StoreDirectory() {
  return platform::XdgDir(platform::XdgKind::kData, "cogitron");
}

}  // namespace store

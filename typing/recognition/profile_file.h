#pragma once
// Where a user's recognition profile lives and how it is written: $XDG_DATA_HOME/clavito/
// (~/.local/share/clavito/ without it), a folder only its owner may enter (0700), one file per
// user that only its owner may read (0600). A save writes a temporary file in the same folder,
// syncs it and renames it over the old one, so a crash leaves the old profile or the new one,
// never a part of either.
#include <cstddef>
#include <string>

#include <optional>

#include "platform/core/files.h"
#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace recognition {

// The largest profile file read. A profile holds its figures (about 1.5 KB) and one line of
// at most about 200 bytes per row; an enrolment's book has at most 100 rows and the user's
// rows are kept to the newest kKeptUserRows, so a real profile stays well below 50 KB. The
// bound leaves more than ten times that room.
inline constexpr std::size_t kLargestProfileBytes = std::size_t(1) << 20;
// The largest network file read for its identity: the engine's limits (10^5 nodes, 10^6
// links) make files of at most about 80 MB; the trainer's own networks take a few KB.
inline constexpr std::size_t kLargestNetworkFileBytes = std::size_t(128) << 20;

// The profiles' folder: platform::XdgDir's data folder of clavito.
std::string ProfileDirectory();

// `directory`/`user`.profile. B_BAD_VALUE for a user name that is empty, starts with a dot or
// holds a slash (it must name a file inside the folder).
platform::Result<std::string> ProfilePath(const std::string& directory, const std::string& user);

// Writes the profile atomically (WritePrivateFile, through `files`), making its folder (0700)
// when missing.
platform::Status SaveProfile(const std::string& path, const RecognitionProfile& profile,
                             const platform::Files& files = platform::SystemFiles());

// The profile at `path`; nothing when there is none. B_BAD_DATA when the file is not a whole
// profile (damaged, cut short, not a regular file or larger than kLargestProfileBytes);
// another error when it cannot be read. A profile that others may read or write is first
// made its owner's alone (0600); an error when that fails.
platform::Result<std::optional<RecognitionProfile>> LoadProfile(const std::string& path);

// Which stored network a file holds: its file name and a digest of its content
// ("<name> fnv1a64:<16 hex digits>"), so that a profile is never used with another network.
// The file is read as ReadRegularFile does, up to kLargestNetworkFileBytes.
platform::Result<std::string> NetworkIdentityOfFile(const std::string& path);
// The same for the `content` of the file at `path`, read already.
std::string NetworkIdentity(const std::string& path, const std::string& content);

}  // namespace recognition

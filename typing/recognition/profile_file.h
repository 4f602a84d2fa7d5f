#pragma once
// Where a user's recognition profile lives and how it is written: $XDG_DATA_HOME/clavito/
// (~/.local/share/clavito/ without it), a folder only its owner may enter (0700), one file per
// user that only its owner may read (0600). A save writes a temporary file in the same folder,
// syncs it and renames it over the old one, so a crash leaves the old profile or the new one,
// never a part of either.
#include <string>

#include "platform/status.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace recognition {

// The profiles' folder; empty when neither XDG_DATA_HOME nor HOME is set.
std::string ProfileDirectory();

// `directory`/`user`.profile. B_BAD_VALUE for a user name that is empty, starts with a dot or
// holds a slash (it must name a file inside the folder).
platform::status_t ProfilePath(const std::string& directory, const std::string& user,
                               std::string* path);

// Writes the profile atomically, making its folder (0700) when missing.
platform::status_t SaveProfile(const std::string& path, const RecognitionProfile& profile,
                               std::string* error = nullptr);

// B_ENTRY_NOT_FOUND when there is no profile; B_BAD_DATA when the file is not a whole profile.
platform::status_t LoadProfile(const std::string& path, RecognitionProfile* profile,
                               std::string* error = nullptr);

// Which stored network a file holds: its file name and a digest of its content
// ("<name> fnv1a64:<16 hex digits>"), so that a profile is never used with another network.
platform::status_t NetworkIdentityOfFile(const std::string& path, std::string* identity,
                                         std::string* error = nullptr);

}  // namespace recognition

#pragma once
// Files only their owner may read, in folders only their owner may enter: the recognition
// profiles and the trainer's settings. A write goes to a temporary file in the same folder,
// is synced, and is renamed over the old file, so a crash leaves the old content or the new
// one, never a part of either.
#include <string>

#include "platform/status.h"

namespace recognition {

// The status for the C library error `number`, with "what: <the system's words>" in `error`.
platform::status_t FailWithErrno(int number, const std::string& what, std::string* error);

// The folder of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

// Replaces the file at `path` by `text` (0600), making its folder and missing parents (0700)
// and setting the folder to 0700. On failure the old file is untouched and `error` says why.
platform::status_t WritePrivateFile(const std::string& path, const std::string& text,
                                    std::string* error = nullptr);

// The whole content of a file. B_ENTRY_NOT_FOUND when there is none.
platform::status_t ReadWholeFile(const std::string& path, std::string* text,
                                 std::string* error = nullptr);

}  // namespace recognition

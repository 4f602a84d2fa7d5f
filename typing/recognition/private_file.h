#pragma once
// Files only their owner may read, in folders only their owner may enter: the recognition
// profiles, the trainer's settings and the editor's count of refused logins. Every one of them
// is read by ReadRegularFile, so that a damaged or replaced file (a link to a device, a FIFO,
// a huge file) is reported as damage and never hangs or exhausts a program. A write goes to a
// temporary file in the same folder, is synced, and is renamed over the old file, so a crash
// leaves the old content or the new one, never a part of either. The writes, syncs, renames
// and removals go through a platform::Files seam (the system's by default), so that tests
// show what a full disk, a failing fsync or a crash leaves behind.
#include <cstddef>
#include <string>

#include <optional>

#include "platform/core/files.h"
#include "platform/core/result.h"

namespace recognition {

// The status for the C library error `number`, worded "what: <the system's words>".
platform::Status FailWithErrno(int number, const std::string& what);

// The folder of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

// Replaces the file at `path` by `text` (0600), making its folder and missing parents (0700)
// and setting the folder to 0700. On failure the old file is untouched and the Status says
// why; a failure of a call through `files` is worded in the system's words of its status.
platform::Status WritePrivateFile(const std::string& path, const std::string& text,
                                  const platform::Files& files = platform::SystemFiles());

// The whole content of the regular file at `path`, of at most `max_bytes` bytes. The file is
// opened without following a symbolic link and without waiting (a FIFO or a device is never
// read, and its open never blocks). B_ENTRY_NOT_FOUND when there is no file; B_BAD_DATA for
// anything there that is not a regular file ("<path> is not a regular file") or that is
// larger than `max_bytes` ("<path> is larger than N bytes"); the errno status of an open or a
// read that fails otherwise.
platform::Result<std::string> ReadRegularFile(const std::string& path, std::size_t max_bytes);

// The name a damaged private file is kept under, beside the file: `path`.damaged.
std::string SetAsidePath(const std::string& path);

// Keeps the damaged file at `path` aside (renamed to SetAsidePath, replacing an earlier one;
// made 0600), so that a new file can be written without losing it. Gives the name it has now.
// The rename and the folder's sync go through `files`.
platform::Result<std::string> SetFileAside(const std::string& path,
                                           const platform::Files& files = platform::SystemFiles());

// A private file that others may read or write (a copy, an archive, a umask) is made the
// owner's alone (0600 at most) before it is used. Nothing when there is no regular file.
platform::Status MakeOwnerOnly(const std::string& path);

// Reads a private file (ReadRegularFile, at most `max_bytes`) and parses its text with
// `parse(text)`, a function that gives a platform::Result<Value> whose failure says why the
// text is damage; that reason is worded "<path>, <why>". Nothing when there is no file.
template <class Value, class Parse>
platform::Result<std::optional<Value>> LoadPrivateFile(const std::string& path,
                                                       std::size_t max_bytes, Parse parse) {
  platform::Result<std::string> text = ReadRegularFile(path, max_bytes);
  if (!text.ok()) {
    if (text.status().code() == platform::B_ENTRY_NOT_FOUND) return std::optional<Value>();
    return text.status();
  }
  platform::Result<Value> parsed = parse(*text);
  if (!parsed.ok()) {
    return platform::Status(parsed.status().code(), path + ", " + parsed.status().message());
  }
  return std::optional<Value>(std::move(parsed).value());
}

}  // namespace recognition

#pragma once
// Files only their owner may read, in folders only their owner may enter: the recognition
// profiles, the trainer's settings and the editor's count of refused logins. Every one of them
// is read by ReadRegularFile, so that a damaged or replaced file (a link to a device, a FIFO,
// a huge file) is reported as damage and never hangs or exhausts a program. A write goes to a
// temporary file in the same folder, is synced, and is renamed over the old file, so a crash
// leaves the old content or the new one, never a part of either.
#include <cstddef>
#include <string>

#include "platform/core/status.h"

namespace recognition {

// The status for the C library error `number`, with "what: <the system's words>" in `error`.
platform::status_t FailWithErrno(int number, const std::string& what, std::string* error);

// The folder of a path ("." when it has none).
std::string ParentFolder(const std::string& path);

// Replaces the file at `path` by `text` (0600), making its folder and missing parents (0700)
// and setting the folder to 0700. On failure the old file is untouched and `error` says why.
platform::status_t WritePrivateFile(const std::string& path, const std::string& text,
                                    std::string* error = nullptr);

// The whole content of the regular file at `path`, of at most `max_bytes` bytes. The file is
// opened without following a symbolic link and without waiting (a FIFO or a device is never
// read, and its open never blocks). B_ENTRY_NOT_FOUND when there is no file; B_BAD_DATA, with
// `error` saying so, for anything there that is not a regular file ("<path> is not a regular
// file") or that is larger than `max_bytes` ("<path> is larger than N bytes"); the errno
// status of an open or a read that fails otherwise.
platform::status_t ReadRegularFile(const std::string& path, std::size_t max_bytes,
                                   std::string* text, std::string* error = nullptr);

// Reads a private file (ReadRegularFile, at most `max_bytes`) and parses its text with
// `parse(text, value, &why)`, a function that gives a status and says why the text is damage;
// that reason reaches `error` as "<path>, <why>".
template <class Value, class Parse>
platform::status_t LoadPrivateFile(const std::string& path, std::size_t max_bytes, Value* value,
                                   Parse parse, std::string* error) {
  std::string text;
  const platform::status_t read = ReadRegularFile(path, max_bytes, &text, error);
  if (read != platform::B_OK) return read;
  std::string why;
  const platform::status_t parsed = parse(text, value, &why);
  if (parsed != platform::B_OK && error) *error = path + ", " + why;
  return parsed;
}

}  // namespace recognition

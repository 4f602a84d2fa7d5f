#pragma once
// Status codes: every platform call reports failure as one of these values, never by exception.
#include <cstdint>

namespace platform {

using status_t = int32_t;

inline constexpr status_t B_OK = 0;
inline constexpr status_t B_NO_ERROR = 0;
inline constexpr status_t B_ERROR = -1;
inline constexpr status_t B_NO_MEMORY = -2;
inline constexpr status_t B_BAD_VALUE = -3;
inline constexpr status_t B_NOT_ALLOWED = -4;
inline constexpr status_t B_ENTRY_NOT_FOUND = -5;
inline constexpr status_t B_NAME_NOT_FOUND = -6;
inline constexpr status_t B_BAD_TYPE = -7;
inline constexpr status_t B_BAD_INDEX = -8;
inline constexpr status_t B_ALREADY_RUNNING = -9;
inline constexpr status_t B_TIMED_OUT = -10;
inline constexpr status_t B_NO_REPLY = -11;
inline constexpr status_t B_BAD_DATA = -12;
inline constexpr status_t B_FILE_EXISTS = -13;
inline constexpr status_t B_UNSUPPORTED = -14;
inline constexpr status_t B_BUSY = -15;
// A message too big to travel between programs (docs/bus-names.md).
inline constexpr status_t B_MESSAGE_TOO_BIG = -16;
// The disk (or the user's quota, or the file size limit) has no room for what is written.
inline constexpr status_t B_DEVICE_FULL = -17;
// The file system is mounted read-only.
inline constexpr status_t B_READ_ONLY_DEVICE = -18;
// The device failed to read or write (EIO): a failing disk, or an fsync that lost data.
inline constexpr status_t B_IO_ERROR = -19;

// A short English name of a status, for diagnostics ("B_ENTRY_NOT_FOUND").
const char* StatusName(status_t status);

// The system's words for a status, for a person ("No space left on device" for
// B_DEVICE_FULL, "Permission denied" for B_NOT_ALLOWED): the C library's text of the error
// number the status stands for. A status of no error number has a plain English text.
const char* StatusText(status_t status);

// The status that stands for a C library error number (ENOENT -> B_ENTRY_NOT_FOUND,
// EACCES -> B_NOT_ALLOWED, ENOSPC -> B_DEVICE_FULL, ...); B_ERROR for numbers without a
// closer match.
status_t StatusFromErrno(int error);

}  // namespace platform

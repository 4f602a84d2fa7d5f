/*
 * Translates between C library error numbers, status codes and words. StatusFromErrno folds many
 * error numbers into few codes, and StatusText goes back from a code to one representative number,
 * so the round trip loses detail: EPERM becomes B_NOT_ALLOWED, which then reads as the text of
 * EACCES. The three switches are independent and keep no state, so a new code needs its own case
 * in each one that should know it.
 */
#include "platform/core/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

const char* StatusName(status_t status) {
  switch (status) {
    case B_OK: return "B_OK";
    case B_ERROR: return "B_ERROR";
    case B_NO_MEMORY: return "B_NO_MEMORY";
    case B_BAD_VALUE: return "B_BAD_VALUE";
    case B_NOT_ALLOWED: return "B_NOT_ALLOWED";
    case B_ENTRY_NOT_FOUND: return "B_ENTRY_NOT_FOUND";
    case B_NAME_NOT_FOUND: return "B_NAME_NOT_FOUND";
    case B_BAD_TYPE: return "B_BAD_TYPE";
    case B_BAD_INDEX: return "B_BAD_INDEX";
    case B_ALREADY_RUNNING: return "B_ALREADY_RUNNING";
    case B_TIMED_OUT: return "B_TIMED_OUT";
    case B_NO_REPLY: return "B_NO_REPLY";
    case B_BAD_DATA: return "B_BAD_DATA";
    case B_FILE_EXISTS: return "B_FILE_EXISTS";
    case B_UNSUPPORTED: return "B_UNSUPPORTED";
    case B_BUSY: return "B_BUSY";
    case B_MESSAGE_TOO_BIG: return "B_MESSAGE_TOO_BIG";
    case B_DEVICE_FULL: return "B_DEVICE_FULL";
    case B_READ_ONLY_DEVICE: return "B_READ_ONLY_DEVICE";
    case B_IO_ERROR: return "B_IO_ERROR";
  }
  // Reached by a number that has no case above, so the result is never null.
  return "unknown status";
}

// The strerror texts belong to the C library and a later strerror call may overwrite them, so a
// caller that keeps the words copies them, as Status::message() does.
const char* StatusText(status_t status) {
  // Statuses that come from an error number read as that number's text.
  switch (status) {
    case B_OK: return std::strerror(0);
    case B_NO_MEMORY: return std::strerror(ENOMEM);
    case B_BAD_VALUE: return std::strerror(EINVAL);
    case B_NOT_ALLOWED: return std::strerror(EACCES);
    case B_ENTRY_NOT_FOUND: return std::strerror(ENOENT);
    case B_FILE_EXISTS: return std::strerror(EEXIST);
    case B_UNSUPPORTED: return std::strerror(ENOTSUP);
    case B_BUSY: return std::strerror(EBUSY);
    case B_TIMED_OUT: return std::strerror(ETIMEDOUT);
    case B_DEVICE_FULL: return std::strerror(ENOSPC);
    case B_READ_ONLY_DEVICE: return std::strerror(EROFS);
    case B_IO_ERROR: return std::strerror(EIO);
    case B_MESSAGE_TOO_BIG: return std::strerror(EMSGSIZE);
    case B_ERROR: return "General failure";
    case B_NAME_NOT_FOUND: return "Name not found";
    case B_BAD_TYPE: return "Bad type";
    case B_BAD_INDEX: return "Index out of range";
    case B_ALREADY_RUNNING: return "Already running";
    case B_NO_REPLY: return "No reply";
    case B_BAD_DATA: return "Bad data";
  }
  return "Unknown status";
}

status_t StatusFromErrno(int error) {
  switch (error) {
    case 0: return B_OK;
    case ENOMEM: return B_NO_MEMORY;
    case EINVAL:
    case ENAMETOOLONG:
    case E2BIG:
    case ERANGE:
    case EBADF: return B_BAD_VALUE;
    case EACCES:
    case EPERM: return B_NOT_ALLOWED;
    case EROFS: return B_READ_ONLY_DEVICE;
    case EIO: return B_IO_ERROR;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return B_DEVICE_FULL;
    case ENOENT:
    case ENOTDIR: return B_ENTRY_NOT_FOUND;
    // Linux gives ENODATA for a missing extended attribute, so an absent attribute reads like an
    // absent file.
    case ENODATA: return B_ENTRY_NOT_FOUND;
    case EEXIST: return B_FILE_EXISTS;
    // EOPNOTSUPP has the same value on Linux, so a case of its own would not compile there.
    case ENOTSUP: return B_UNSUPPORTED;
    case EBUSY: return B_BUSY;
    case ETIMEDOUT: return B_TIMED_OUT;
    default: return B_ERROR;
  }
}

}  // namespace platform

/*
 * Turns status codes into printable names and errno values into status codes, each by a plain
 * switch that keeps no state. A caller can chain the two: EACCES becomes B_NOT_ALLOWED, which
 * prints as "B_NOT_ALLOWED".
 */
#include "platform/status.h"

#include <cerrno>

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
  }
  // Reached by a value without a case above, so the caller gets a printable string and never null.
  return "unknown status";
}

// Works on the value passed in and does not read errno itself, so the caller must save errno
// before another call overwrites it. Several causes share one status, so the exact errno cannot be
// recovered from the result.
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
    case EPERM:
    case EROFS: return B_NOT_ALLOWED;
    case ENOENT:
    case ENOTDIR: return B_ENTRY_NOT_FOUND;
    case ENODATA: return B_ENTRY_NOT_FOUND;
    case EEXIST: return B_FILE_EXISTS;
    case ENOTSUP: return B_UNSUPPORTED;
    case EBUSY: return B_BUSY;
    case ETIMEDOUT: return B_TIMED_OUT;
    default: return B_ERROR;
  }
}

}  // namespace platform

#include "platform/core/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

namespace platform {
namespace {

TEST(StatusTest, EveryCodeHasItsOwnName) {
  const status_t codes[] = {B_OK, B_ERROR, B_NO_MEMORY, B_BAD_VALUE, B_NOT_ALLOWED,
                            B_ENTRY_NOT_FOUND, B_NAME_NOT_FOUND, B_BAD_TYPE, B_BAD_INDEX,
                            B_ALREADY_RUNNING, B_TIMED_OUT, B_NO_REPLY, B_BAD_DATA,
                            B_FILE_EXISTS, B_UNSUPPORTED, B_BUSY, B_MESSAGE_TOO_BIG,
                            B_DEVICE_FULL, B_READ_ONLY_DEVICE};
  std::set<std::string> names;
  for (status_t code : codes) {
    const std::string name = StatusName(code);
    EXPECT_EQ(name.rfind("B_", 0), 0u) << code;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ(std::string(StatusName(B_ENTRY_NOT_FOUND)), "B_ENTRY_NOT_FOUND");
  EXPECT_EQ(std::string(StatusName(12345)), "unknown status");
}

TEST(StatusTest, ErrnoValuesMapToTheirStatus) {
  EXPECT_EQ(StatusFromErrno(0), B_OK);
  EXPECT_EQ(StatusFromErrno(ENOENT), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(StatusFromErrno(EACCES), B_NOT_ALLOWED);
  EXPECT_EQ(StatusFromErrno(ENOTSUP), B_UNSUPPORTED);
  EXPECT_EQ(StatusFromErrno(ENOMEM), B_NO_MEMORY);
  EXPECT_EQ(StatusFromErrno(EIO), B_IO_ERROR);
  EXPECT_EQ(StatusFromErrno(EXDEV), B_ERROR);
}

// A failure a person reads about says what the system said, not a status name or "Unknown
// error": the status of an error number reads as that number's text.
TEST(StatusTest, TheStatusOfAnErrorNumberReadsAsTheSystemsReason) {
  const struct {
    int number;
    status_t status;
  } kCases[] = {
      {ENOSPC, B_DEVICE_FULL},     {EROFS, B_READ_ONLY_DEVICE}, {EACCES, B_NOT_ALLOWED},
      {EIO, B_IO_ERROR},
      {ENOENT, B_ENTRY_NOT_FOUND}, {EEXIST, B_FILE_EXISTS},     {ENOMEM, B_NO_MEMORY},
      {ENOTSUP, B_UNSUPPORTED},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::strerror(c.number));
    EXPECT_EQ(StatusFromErrno(c.number), c.status);
    EXPECT_STREQ(StatusText(StatusFromErrno(c.number)), std::strerror(c.number));
  }
  EXPECT_STREQ(StatusText(B_DEVICE_FULL), "No space left on device");
  // A full quota or a file size limit leaves no room either.
  EXPECT_EQ(StatusFromErrno(EDQUOT), B_DEVICE_FULL);
  EXPECT_EQ(StatusFromErrno(EFBIG), B_DEVICE_FULL);
  // Statuses of no error number still read as words, each its own.
  std::set<std::string> texts;
  for (status_t code : {B_ERROR, B_NAME_NOT_FOUND, B_BAD_TYPE, B_BAD_INDEX, B_ALREADY_RUNNING,
                        B_NO_REPLY, B_BAD_DATA}) {
    EXPECT_TRUE(texts.insert(StatusText(code)).second) << StatusName(code);
    EXPECT_EQ(std::string(StatusText(code)).find("B_"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform

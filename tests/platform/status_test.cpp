#include "platform/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace platform {
namespace {

TEST(StatusTest, EveryCodeHasItsOwnName) {
  const status_t codes[] = {B_OK, B_ERROR, B_NO_MEMORY, B_BAD_VALUE, B_NOT_ALLOWED,
                            B_ENTRY_NOT_FOUND, B_NAME_NOT_FOUND, B_BAD_TYPE, B_BAD_INDEX,
                            B_ALREADY_RUNNING, B_TIMED_OUT, B_NO_REPLY, B_BAD_DATA,
                            B_FILE_EXISTS, B_UNSUPPORTED, B_BUSY, B_MESSAGE_TOO_BIG};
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
  EXPECT_EQ(StatusFromErrno(EIO), B_ERROR);
}

}  // namespace
}  // namespace platform

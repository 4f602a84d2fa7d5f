#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace platform {
namespace {

TEST(ResultTest, AFailureWithoutWordsReadsAsTheSystemsWordsForItsCode) {
  const Status full(B_DEVICE_FULL);
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(full.message(), StatusText(B_DEVICE_FULL));
  EXPECT_EQ(Status(B_BAD_VALUE, "Error 4 : bad layers").message(), "Error 4 : bad layers");
  EXPECT_TRUE(Status().ok());
  EXPECT_EQ(Status().message(), "");
}

TEST(ResultTest, AValueMovesInAndOutAndAFailureKeepsItsStatus) {
  Result<std::unique_ptr<int>> made(std::make_unique<int>(7));
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made.status().ok());
  std::unique_ptr<int> taken = std::move(made).value();
  EXPECT_EQ(*taken, 7);

  Result<std::string> failed(Status(B_BAD_DATA, "damaged"));
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.status(), Status(B_BAD_DATA, "damaged"));
}

TEST(ResultTest, ASuccessGivenAsAFailureStillFails) {
  // A caller that returns Status() where it meant an error must not hand out a value that
  // was never made.
  Result<int> wrong(Status::Ok());
  EXPECT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.status().code(), B_ERROR);
}

}  // namespace
}  // namespace platform

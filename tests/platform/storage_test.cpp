/*
 * Checks typed file attributes, the directory helpers and index creation on the real file system,
 * with a temporary store for each test. The attribute tests open one file through OpenFile, write
 * by descriptor and read back by name and type. One of them goes around the interface and reads
 * the raw user attribute, which fixes the stored layout as a four-byte type code followed by the
 * value. Reads and writes return a byte count, with an error status in its place on failure, so
 * many checks compare one result with either.
 */
#include "platform/core/storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "temporary_store.h"

namespace platform {
namespace {

using platform_test::TemporaryStore;

// An open file descriptor, closed at the end of the scope.
class OpenFile {
 public:
  // A failed open is not reported here; fd() is then negative, and a test that depends on the file
  // has to check it.
  OpenFile(const std::string& path, int flags) : fd_(::open(path.c_str(), flags)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the number had been given
  // to another file.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

class AttributeTest : public ::testing::Test {
 protected:
  TemporaryStore store_;
  // Has to stay below store_: members are initialised in order of declaration, and this one
  // creates its file in the store.
  const std::string path_ = store_.CreateFile("1700000000");
};

// One write-only descriptor serves the writes, the size and type queries and the reads.
TEST_F(AttributeTest, TypedValuesReadBackWithTheirTypeAndSize) {
  OpenFile file(path_, O_WRONLY);  // the store tags and ages files opened for writing only
  ASSERT_GE(file.fd(), 0);
  const int32_t generation = -3;
  const int64_t id = 0;
  const std::string owner = "application/x-vnd.Halvane_Clavito";
  const std::vector<std::byte> large(1000, std::byte{0x5A});
  ASSERT_EQ(fs_write_attr(file.fd(), "CORTEXA:Generation", B_INT32_TYPE, 0, &generation, 4), 4);
  ASSERT_EQ(fs_write_attr(file.fd(), "CORTEXA:Id", B_INT64_TYPE, 0, &id, 8), 8);
  // The terminating NUL is part of the value: the signature has 33 characters, so 34 bytes are
  // written and 34 is the size reported later.
  ASSERT_EQ(fs_write_attr(file.fd(), "CORTEXA:SignApp", B_STRING_TYPE, 0, owner.c_str(),
                          owner.size() + 1),
            ssize_t(owner.size() + 1));
  ASSERT_EQ(fs_write_attr(file.fd(), "large", B_RAW_TYPE, 0, large.data(), large.size()), 1000);

  const struct {
    const char* name;
    type_code type;
    int64_t size;
  } kExpected[] = {{"CORTEXA:Generation", B_INT32_TYPE, 4},
                   {"CORTEXA:Id", B_INT64_TYPE, 8},
                   {"CORTEXA:SignApp", B_STRING_TYPE, int64_t(owner.size() + 1)},
                   {"large", B_RAW_TYPE, 1000}};
  for (const auto& expected : kExpected) {
    attr_info info;
    ASSERT_EQ(fs_stat_attr(file.fd(), expected.name, &info), B_OK) << expected.name;
    EXPECT_EQ(info.type, expected.type) << expected.name;
    // The size is that of the value alone; the type code stored in front of it is not counted.
    EXPECT_EQ(info.size, expected.size) << expected.name;
  }

  int32_t read_generation = 0;
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Generation", B_INT32_TYPE, 0, &read_generation, 4), 4);
  EXPECT_EQ(read_generation, -3);
  char text[64] = {};
  // The result is the number of bytes stored, 34, and not the 64 the buffer could hold.
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:SignApp", B_STRING_TYPE, 0, text, sizeof text),
            ssize_t(owner.size() + 1));
  EXPECT_STREQ(text, owner.c_str());
  std::vector<std::byte> read_large(2000);
  // B_ANY_TYPE skips the type comparison. The buffer is twice as large as the value, and the count
  // returned tells how much of it was filled.
  EXPECT_EQ(fs_read_attr(file.fd(), "large", B_ANY_TYPE, 0, read_large.data(), read_large.size()),
            1000);
  // Cuts off the untouched second half, since vectors of different lengths would not compare
  // equal.
  read_large.resize(1000);
  EXPECT_EQ(read_large, large);
}

TEST_F(AttributeTest, TheStoredFormIsAUserAttributeWithTheTypeCodeFirst) {
  OpenFile file(path_, O_RDWR);
  // Four different bytes, so a shifted or reordered value would show.
  const int32_t generation = 0x01020304;
  ASSERT_EQ(fs_write_attr(file.fd(), "CORTEXA:Generation", B_INT32_TYPE, 0, &generation, 4), 4);
  // Larger than the 8 bytes expected, so that extra stored bytes would change the count instead of
  // failing the call.
  unsigned char stored[16] = {};
  ASSERT_EQ(::getxattr(path_.c_str(), "user.CORTEXA:Generation", stored, sizeof stored), 8);
  type_code type = 0;
  int32_t value = 0;
  // The type code fills bytes 0 to 3 and the value bytes 4 to 7, both in the byte order of the
  // machine. Files already tagged depend on this layout.
  std::memcpy(&type, stored, 4);
  std::memcpy(&value, stored + 4, 4);
  EXPECT_EQ(type, B_INT32_TYPE);
  EXPECT_EQ(value, generation);
}

TEST_F(AttributeTest, WritingAgainReplacesValueAndType) {
  OpenFile file(path_, O_RDWR);
  const int64_t wide = 7;
  const int32_t narrow = 5;
  ASSERT_EQ(fs_write_attr(file.fd(), "a", B_INT64_TYPE, 0, &wide, 8), 8);
  // The shorter value replaces the longer one completely. If it merely overwrote the first bytes,
  // the size below would still be 8.
  ASSERT_EQ(fs_write_attr(file.fd(), "a", B_INT32_TYPE, 0, &narrow, 4), 4);
  attr_info info;
  ASSERT_EQ(fs_stat_attr(file.fd(), "a", &info), B_OK);
  EXPECT_EQ(info.type, B_INT32_TYPE);
  EXPECT_EQ(info.size, 4);
}

TEST_F(AttributeTest, ReadsReportMissingAttributesOtherTypesAndShortBuffers) {
  OpenFile file(path_, O_RDWR);
  // All eight bytes differ, so the partial reads below show exactly which bytes were copied.
  const int64_t id = 0x1122334455667788;
  ASSERT_EQ(fs_write_attr(file.fd(), "CORTEXA:Id", B_INT64_TYPE, 0, &id, 8), 8);

  int64_t value = 0;
  attr_info info;
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Generation", B_INT32_TYPE, 0, &value, 8),
            B_ENTRY_NOT_FOUND);
  EXPECT_EQ(fs_stat_attr(file.fd(), "CORTEXA:Generation", &info), B_ENTRY_NOT_FOUND);
  // A type other than the stored one is an error even though the buffer has room for the value;
  // nothing is converted.
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Id", B_INT32_TYPE, 0, &value, 8), B_BAD_TYPE);
  // A short buffer gets the first bytes; a position reads from there on.
  unsigned char part[3] = {};
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Id", B_INT64_TYPE, 0, part, 3), 3);
  EXPECT_EQ(std::memcmp(part, &id, 3), 0);
  // Two bytes remain from position 6 of 8, so 2 is returned although 3 were asked for.
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Id", B_INT64_TYPE, 6, part, 3), 2);
  EXPECT_EQ(std::memcmp(part, reinterpret_cast<const unsigned char*>(&id) + 6, 2), 0);
  // Position 8 is the end of the value, which gives a count of 0 and not an error.
  EXPECT_EQ(fs_read_attr(file.fd(), "CORTEXA:Id", B_INT64_TYPE, 8, part, 3), 0);
}

TEST_F(AttributeTest, BadArgumentsAndForeignAttributesAreErrors) {
  OpenFile file(path_, O_RDWR);
  const int32_t value = 1;
  // A value is written as a whole from position 0; a write at position 4 is refused rather than
  // patched in.
  EXPECT_EQ(fs_write_attr(file.fd(), "a", B_INT32_TYPE, 4, &value, 4), B_BAD_VALUE);
  EXPECT_EQ(fs_write_attr(file.fd(), "", B_INT32_TYPE, 0, &value, 4), B_BAD_VALUE);
  EXPECT_LT(fs_write_attr(-1, "a", B_INT32_TYPE, 0, &value, 4), 0);
  int32_t out = 0;
  EXPECT_LT(fs_read_attr(-1, "a", B_INT32_TYPE, 0, &out, 4), 0);
  attr_info info;
  // Both writes above failed, so "a" does not exist. The null pointer is still what gets reported,
  // which means that arguments are checked before the attribute is looked up.
  EXPECT_EQ(fs_stat_attr(file.fd(), "a", nullptr), B_BAD_VALUE);
  // A user attribute that another program set, too short to hold a type code.
  ASSERT_EQ(::setxattr(path_.c_str(), "user.foreign", "ab", 2, 0), 0);
  EXPECT_EQ(fs_stat_attr(file.fd(), "foreign", &info), B_BAD_DATA);
  // B_ANY_TYPE does not excuse the missing type code: two bytes are fewer than the four it needs.
  EXPECT_EQ(fs_read_attr(file.fd(), "foreign", B_ANY_TYPE, 0, &out, 4), B_BAD_DATA);
}

TEST(DirectoryTest, CreateDirectoryMakesEveryMissingParentAndAcceptsAnExistingOne) {
  TemporaryStore store;
  // None of the four levels exists yet in the fresh store.
  const std::string deep = store.PathOf("home/config/settings/cogitron");
  EXPECT_EQ(create_directory(deep, 0777), B_OK);
  struct stat info {};
  ASSERT_EQ(::stat(deep.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(create_directory(deep, 0777), B_OK);
  // A trailing slash names the same directory and must not count as one more, empty component.
  EXPECT_EQ(create_directory(deep + "/", 0777), B_OK);
  EXPECT_EQ(create_directory(store.Path(), 0777), B_OK);
}

TEST(DirectoryTest, CreateDirectoryFailsWhereAFileIsInTheWay) {
  TemporaryStore store;
  const std::string file = store.CreateFile("plain");
  // An existing directory is a success but an existing file is not. For a path below the file only
  // the failure is fixed, not its code.
  EXPECT_EQ(create_directory(file, 0777), B_FILE_EXISTS);
  EXPECT_NE(create_directory(file + "/below", 0777), B_OK);
  EXPECT_EQ(create_directory("", 0777), B_BAD_VALUE);
}

TEST(DirectoryTest, DevForPathGivesTheDeviceOfTheVolumeOrANegativeStatus) {
  TemporaryStore store;
  struct stat info {};
  ASSERT_EQ(::stat(store.Path().c_str(), &info), 0);
  EXPECT_EQ(dev_for_path(store.Path()), dev_t(info.st_dev));
  // A file gives the device it lies on, so callers need not find its directory first.
  EXPECT_EQ(dev_for_path(store.CreateFile("f")), dev_t(info.st_dev));
  // The error status comes back in place of the device, so callers have to test for a negative
  // result before using it.
  EXPECT_EQ(dev_for_path(store.PathOf("missing")), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(dev_for_path(""), B_BAD_VALUE);
}

TEST(IndexTest, CreatingAnIndexAgainIsNoErrorAndItIsRecorded) {
  TemporaryStore store;
  const dev_t device = dev_for_path(store.Path());
  ASSERT_GE(device, 0);
  // Names of their own, so that indexes made by other tests of this program do not count.
  EXPECT_EQ(fs_stat_index(device, "IndexTest:Generation", nullptr), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(fs_create_index(device, "IndexTest:Generation", B_INT32_TYPE, 0), B_OK);
  // Repeating the call with the same type succeeds, so a program can create its indexes at each
  // start without asking first.
  EXPECT_EQ(fs_create_index(device, "IndexTest:Generation", B_INT32_TYPE, 0), B_OK);
  type_code type = 0;
  EXPECT_EQ(fs_stat_index(device, "IndexTest:Generation", &type), B_OK);
  EXPECT_EQ(type, B_INT32_TYPE);
  // The same name with another type is refused, since the index already recorded holds int32
  // values.
  EXPECT_EQ(fs_create_index(device, "IndexTest:Generation", B_STRING_TYPE, 0), B_BAD_TYPE);
  EXPECT_EQ(fs_create_index(-1, "IndexTest:Generation", B_INT32_TYPE, 0), B_BAD_VALUE);
  EXPECT_EQ(fs_create_index(device, "", B_INT32_TYPE, 0), B_BAD_VALUE);
}

}  // namespace
}  // namespace platform

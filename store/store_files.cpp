/*
 * Carries out the store's file operations with system and platform calls and reports their
 * outcomes as platform::status_t. SystemStoreFiles hands out one shared object without state; its
 * Write and SyncDirectory go through the two free functions near the end, which return 0 or an
 * errno value. CreateFile, MakeSubdirectory and Rename report a taken name as B_FILE_EXISTS, apart
 * from other failures, so that a caller can try another name.
 */
#include "store/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/file_descriptor.h"
#include "platform/core/storage.h"

namespace store {
namespace {

using platform::status_t;

status_t StatusOf(int error) { return error == 0 ? platform::B_OK : platform::StatusFromErrno(error); }

class SystemFiles : public StoreFiles {
 public:
  status_t MakeDirectory(const std::string& path, mode_t mode) const override {
    return platform::create_directory(path, mode);
  }
  status_t MakeSubdirectory(int directory_fd, const std::string& name, mode_t mode) const override {
    if (::mkdirat(directory_fd, name.c_str(), mode) == 0) return platform::B_OK;
    return errno == EEXIST ? platform::B_FILE_EXISTS : platform::StatusFromErrno(errno);
  }
  // O_EXCL refuses a name that exists, even as a dangling link, so an existing file is never
  // opened or cut short here. The descriptor in *fd is the caller's to close; it is -1 on failure.
  status_t CreateFile(const std::string& path, mode_t mode, int* fd) const override {
    *fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (*fd >= 0) return platform::B_OK;
    return errno == EEXIST ? platform::B_FILE_EXISTS : platform::StatusFromErrno(errno);
  }
  status_t OpenToChange(const std::string& path, int* fd) const override {
    *fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    return *fd >= 0 ? platform::B_OK : platform::StatusFromErrno(errno);
  }
  status_t Write(int fd, const void* data, size_t size) const override {
    return StatusOf(WriteAllBytes(fd, data, size));
  }
  status_t Sync(int fd) const override {
    return ::fsync(fd) == 0 ? platform::B_OK : platform::StatusFromErrno(errno);
  }
  status_t SyncDirectory(const std::string& path) const override {
    return StatusOf(SyncDirectoryEntries(path));
  }
  // The null times set both access and modification time to now; SortNewestFirst falls back on the
  // latter.
  status_t Touch(int fd) const override {
    return ::futimens(fd, nullptr) == 0 ? platform::B_OK : platform::StatusFromErrno(errno);
  }
  status_t WriteAttribute(int fd, const char* name, platform::type_code type, const void* value,
                          size_t size) const override {
    const ssize_t written = platform::fs_write_attr(fd, name, type, 0, value, size);
    if (written < 0) return platform::status_t(written);
    return size_t(written) == size ? platform::B_OK : platform::B_ERROR;
  }
  status_t RemoveAttribute(int fd, const char* name) const override {
    return platform::fs_remove_attr(fd, name);
  }
  status_t Remove(const std::string& path) const override {
    return ::unlink(path.c_str()) == 0 ? platform::B_OK : platform::StatusFromErrno(errno);
  }
  status_t RemoveIn(int directory_fd, const std::string& name) const override {
    return ::unlinkat(directory_fd, name.c_str(), 0) == 0 ? platform::B_OK
                                                          : platform::StatusFromErrno(errno);
  }
  status_t Rename(int from_directory, const std::string& from, int to_directory,
                  const std::string& to) const override {
    if (::renameat2(from_directory, from.c_str(), to_directory, to.c_str(), RENAME_NOREPLACE) ==
        0) {
      return platform::B_OK;
    }
    if (errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: the store's lock keeps the name free meanwhile.
      struct stat info {};
      // A link counts as taken even when its target is missing, since renameat would replace the
      // link itself.
      if (::fstatat(to_directory, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return platform::B_FILE_EXISTS;
      }
      if (::renameat(from_directory, from.c_str(), to_directory, to.c_str()) == 0) {
        return platform::B_OK;
      }
    }
    // errno comes from renameat when the fallback ran, and from renameat2 otherwise.
    return errno == EEXIST ? platform::B_FILE_EXISTS : platform::StatusFromErrno(errno);
  }
};

}  // namespace

// Repeats until all is written: if write takes 4 of 10 bytes, the next call starts at byte 4 with
// 6 left. A failure leaves the part already written in the file.
int WriteAllBytes(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; it is reported as a full disk so that the loop cannot
    // spin.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    bytes += written;
    size -= size_t(written);
  }
  return 0;
}

int SyncDirectoryEntries(const std::string& path) {
  platform::FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return errno;
  return ::fsync(directory.get()) == 0 ? 0 : errno;
}

const StoreFiles& SystemStoreFiles() {
  // Never deleted, so that destructors of other static objects can still use it while the program
  // ends.
  static const SystemFiles* const files = new SystemFiles;
  return *files;
}

}  // namespace store

/*
 * Carries out disk changes through system calls and turns their outcome into status codes.
 * SystemFileCalls holds no state: a descriptor it opens goes to the caller, who hands it back for
 * writing, syncing or attribute changes and has to close it. WriteAllBytes and
 * SyncDirectoryEntries return plain error numbers, which StatusOf converts for the class.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/file_descriptor.h"
#include "platform/core/storage.h"

namespace platform {
namespace {

status_t StatusOf(int error) { return error == 0 ? B_OK : StatusFromErrno(error); }

class SystemFileCalls : public Files {
 public:
  status_t MakeDirectory(const std::string& path, mode_t mode) const override {
    return create_directory(path, mode);
  }
  status_t MakeSubdirectory(int directory_fd, const std::string& name, mode_t mode) const override {
    if (::mkdirat(directory_fd, name.c_str(), mode) == 0) return B_OK;
    return errno == EEXIST ? B_FILE_EXISTS : StatusFromErrno(errno);
  }
  // O_EXCL makes the open fail on a taken name, even a dangling link, so existing content is never
  // truncated; `*fd` is then -1.
  status_t CreateFile(const std::string& path, mode_t mode, int* fd) const override {
    *fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (*fd >= 0) return B_OK;
    return errno == EEXIST ? B_FILE_EXISTS : StatusFromErrno(errno);
  }
  status_t OpenToChange(const std::string& path, int* fd) const override {
    *fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    return *fd >= 0 ? B_OK : StatusFromErrno(errno);
  }
  status_t Write(int fd, const void* data, size_t size) const override {
    return StatusOf(WriteAllBytes(fd, data, size));
  }
  status_t Sync(int fd) const override {
    return ::fsync(fd) == 0 ? B_OK : StatusFromErrno(errno);
  }
  status_t SyncDirectory(const std::string& path) const override {
    return StatusOf(SyncDirectoryEntries(path));
  }
  status_t Touch(int fd) const override {
    // Null times set the access time to now as well.
    return ::futimens(fd, nullptr) == 0 ? B_OK : StatusFromErrno(errno);
  }
  status_t WriteAttribute(int fd, const char* name, type_code type, const void* value,
                          size_t size) const override {
    const ssize_t written = fs_write_attr(fd, name, type, 0, value, size);
    // A negative result is passed on as a status already, without consulting errno.
    if (written < 0) return status_t(written);
    return size_t(written) == size ? B_OK : B_ERROR;
  }
  status_t RemoveAttribute(int fd, const char* name) const override {
    return fs_remove_attr(fd, name);
  }
  status_t Remove(const std::string& path) const override {
    return ::unlink(path.c_str()) == 0 ? B_OK : StatusFromErrno(errno);
  }
  status_t RemoveIn(int directory_fd, const std::string& name) const override {
    return ::unlinkat(directory_fd, name.c_str(), 0) == 0 ? B_OK
                                                          : StatusFromErrno(errno);
  }
  status_t Rename(int from_directory, const std::string& from, int to_directory,
                  const std::string& to) const override {
    if (::renameat2(from_directory, from.c_str(), to_directory, to.c_str(), RENAME_NOREPLACE) ==
        0) {
      return B_OK;
    }
    if (errno == EINVAL) {
      // A file system without RENAME_NOREPLACE: the store's lock keeps the name free meanwhile.
      struct stat info {};
      // Plain renameat would replace an existing file, so the name is looked up first; not
      // following links makes a dangling link count as taken.
      if (::fstatat(to_directory, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return B_FILE_EXISTS;
      }
      if (::renameat(from_directory, from.c_str(), to_directory, to.c_str()) == 0) {
        return B_OK;
      }
    }
    // After a failed fallback, errno is the one renameat left.
    return errno == EEXIST ? B_FILE_EXISTS : StatusFromErrno(errno);
  }
  status_t Replace(const std::string& from, const std::string& to) const override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? B_OK : StatusFromErrno(errno);
  }
};

}  // namespace

int WriteAllBytes(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so a fixed error ends the loop instead of retrying
    // forever.
    if (written <= 0) return written < 0 ? errno : ENOSPC;
    // If 4 of 10 bytes were written, the next round starts at byte 4 with 6 left.
    bytes += written;
    size -= size_t(written);
  }
  return 0;
}

int SyncDirectoryEntries(const std::string& path) {
  FileDescriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return errno;
  // The result is computed before the destructor closes the directory, so that close cannot alter
  // the errno returned.
  return ::fsync(directory.get()) == 0 ? 0 : errno;
}

const Files& SystemFiles() {
  // Initialization of a local static is thread-safe, so concurrent first callers share one object.
  static const SystemFileCalls* const files = new SystemFileCalls;
  return *files;
}

}  // namespace platform

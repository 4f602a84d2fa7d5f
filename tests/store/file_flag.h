#pragma once
// An inode flag set for the length of a test, as `chattr +i` or `chattr +a` sets it: the file
// or folder becomes immutable or append-only. Setting one needs CAP_LINUX_IMMUTABLE (root) and
// a file system that keeps the flags; a test skips when either is missing.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace store_test {

class FileFlag {
 public:
  // FS_IMMUTABLE_FL or FS_APPEND_FL on `path`; Set() says whether it took.
  FileFlag(const std::string& path, int flag) : flag_(flag) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    set_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags |= flag_, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
  }
  // Takes the flag off again, so that the test's folder can be removed.
  ~FileFlag() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~flag_;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  FileFlag(const FileFlag&) = delete;
  FileFlag& operator=(const FileFlag&) = delete;

  bool Set() const { return set_; }

 private:
  int flag_;
  int fd_ = -1;
  bool set_ = false;
};

// The flags that make a folder unchangeable, each with its `chattr` name, for a table of cases.
struct NamedFlag {
  const char* what;
  int flag;
};
inline constexpr NamedFlag kUnchangeableFlags[] = {{"immutable", FS_IMMUTABLE_FL},
                                                   {"append-only", FS_APPEND_FL}};

}  // namespace store_test

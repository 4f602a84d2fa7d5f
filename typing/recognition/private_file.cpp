/*
 * Writes, reads and sets aside files meant for their owner alone. A write passes through a
 * temporary file that is synced, closed and only then renamed over the target, and each failure
 * before the rename removes the temporary. Reads and mode changes open the path first and then
 * examine the open descriptor, so the check and the use concern the same file even if the path is
 * replaced in between. Failures come back as a Status that carries the system's words.
 */
#include "typing/recognition/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "platform/core/file_descriptor.h"

namespace recognition {

platform::Status FailWithErrno(int number, const std::string& what) {
  return platform::Status(platform::StatusFromErrno(number), what + ": " + std::strerror(number));
}

namespace {

// The status `status` that a call of the Files seam gave, worded "what: <the system's words>".
platform::Status FailWith(platform::status_t status, const std::string& what) {
  return platform::Status(status, what + ": " + platform::StatusText(status));
}

// Makes `directory` and its missing parents, each 0700.
bool MakeDirectories(const std::string& directory) {
  // stat follows links, so a link to a folder passes as a folder.
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    // The caller words its failure from errno, and the stat that succeeded has set none.
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  const std::string parent = ParentFolder(directory);
  // Parents come first: for "/a/b" it makes "/a", then "/a/b". The recursion ends at "/" or ".",
  // which are their own parents.
  if (parent != directory && !MakeDirectories(parent)) return false;
  // EEXIST counts as success because another program may have made the folder since the stat.
  return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

platform::Status NotARegularFile(const std::string& path) {
  return platform::Status(platform::B_BAD_DATA, path + " is not a regular file");
}

platform::Status TooLarge(const std::string& path, std::size_t max_bytes) {
  return platform::Status(platform::B_BAD_DATA,
                          path + " is larger than " + std::to_string(max_bytes) + " bytes");
}

}  // namespace

// "/a/b" gives "/a", "/a" gives "/", and "a" gives ".".
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

platform::Status WritePrivateFile(const std::string& path, const std::string& text,
                                  const platform::Files& files) {
  const std::string directory = ParentFolder(path);
  if (!MakeDirectories(directory)) return FailWithErrno(errno, "Cannot make " + directory);
  // Done on each write, since a folder that was already there may have a wider mode.
  if (::chmod(directory.c_str(), 0700) != 0) return FailWithErrno(errno, "Cannot protect " + directory);

  const std::size_t slash = path.find_last_of('/');
  // The temporary must lie in the target's folder because a rename cannot cross file systems. For
  // "/d/anna.profile" the pattern is "/d/.anna.profile.XXXXXX", and mkstemp puts the name it chose
  // into the string itself.
  std::string temporary = directory + "/." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // created 0600
  if (fd < 0) return FailWithErrno(errno, "Cannot create a file in " + directory);
  platform::status_t failed = files.Write(fd, text.data(), text.size());
  // The content must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (failed == platform::B_OK) failed = files.Sync(fd);
  if (failed != platform::B_OK) {
    ::close(fd);
    files.Remove(temporary);
    return FailWith(failed, "Cannot write " + temporary);
  }
  // Some file systems report a failed write only at close, so the old file is not replaced until
  // this has succeeded.
  if (::close(fd) != 0) {
    // Kept before the removal, whose own system calls may overwrite errno.
    const int number = errno;
    files.Remove(temporary);
    return FailWithErrno(number, "Cannot write " + temporary);
  }
  if (failed = files.Replace(temporary, path); failed != platform::B_OK) {
    files.Remove(temporary);
    return FailWith(failed, "Cannot replace " + path);
  }
  // The rename itself lasts once the folder is synced.
  files.SyncDirectory(directory);
  return platform::Status();
}

platform::Result<std::string> ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  // O_NOFOLLOW: a symbolic link is refused (ELOOP), not followed to what it names;
  // O_NONBLOCK: opening a FIFO without a writer, or a device, does not wait.
  const platform::FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.valid()) {
    const int number = errno;
    if (number == ELOOP) return NotARegularFile(path);
    return FailWithErrno(number, "Cannot open " + path);
  }
  struct stat info {};
  // Asks the descriptor, not the path, so the type and size belong to the file that will be read.
  if (::fstat(file.get(), &info) != 0) {
    const int number = errno;
    return FailWithErrno(number, "Cannot read " + path);
  }
  if (!S_ISREG(info.st_mode)) return NotARegularFile(path);
  // Refuses an oversized file before reading any of it; the loop below still keeps the bound for a
  // file that grows later.
  if (std::uint64_t(info.st_size) > max_bytes) return TooLarge(path, max_bytes);

  // The file may grow while it is read: reading stops one byte past the bound.
  std::string content;
  char buffer[65536];
  while (content.size() <= max_bytes) {
    // The extra byte tells a full file from an oversized one: with a bound of 10, reading 10 bytes
    // and then the end is accepted, while an 11th byte ends the loop and is refused.
    const std::size_t want = std::min(sizeof buffer, max_bytes + 1 - content.size());
    const ssize_t n = ::read(file.get(), buffer, want);
    if (n < 0) {
      const int number = errno;
      // A signal interrupted the read before any byte came, so it is tried again.
      if (number == EINTR) continue;
      return FailWithErrno(number, "Cannot read " + path);
    }
    if (n == 0) break;
    content.append(buffer, std::size_t(n));
  }
  if (content.size() > max_bytes) return TooLarge(path, max_bytes);
  return content;
}

std::string SetAsidePath(const std::string& path) { return path + ".damaged"; }

platform::Result<std::string> SetFileAside(const std::string& path, const platform::Files& files) {
  const std::string aside = SetAsidePath(path);
  // Once this succeeds the original name is free for a new file; if it fails, nothing has been
  // changed.
  if (const platform::status_t renamed = files.Replace(path, aside); renamed != platform::B_OK)
    return FailWith(renamed, "Cannot rename " + path + " to " + aside);
  struct stat info {};
  // A link or a folder keeps its own mode; only a file's content is made private.
  if (::lstat(aside.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::chmod(aside.c_str(), 0600);
  files.SyncDirectory(ParentFolder(path));
  return aside;
}

platform::Status MakeOwnerOnly(const std::string& path) {
  const platform::FileDescriptor file(
      ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // A path that cannot be opened, a missing file or a link among them, is no failure here; the
  // read that follows reports it.
  if (!file.valid()) return platform::Status();
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return platform::Status();
  if ((info.st_mode & 077) == 0) return platform::Status();
  // The mask only takes rights away: 0644 becomes 0600 and 0444 becomes 0400, so the owner gains
  // none that were not there.
  if (::fchmod(file.get(), info.st_mode & 0700) != 0)
    return FailWithErrno(errno, "Cannot make " + path + " readable by its owner alone");
  return platform::Status();
}

}  // namespace recognition

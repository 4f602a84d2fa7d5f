#include "typing/recognition/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace recognition {

platform::status_t FailWithErrno(int number, const std::string& what, std::string* error) {
  if (error) *error = what + ": " + std::strerror(number);
  return platform::StatusFromErrno(number);
}

namespace {

// Makes `directory` and its missing parents, each 0700.
bool MakeDirectories(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  const std::string parent = ParentFolder(directory);
  if (parent != directory && !MakeDirectories(parent)) return false;
  return ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

platform::status_t WritePrivateFile(const std::string& path, const std::string& text,
                                    std::string* error) {
  const std::string directory = ParentFolder(path);
  if (!MakeDirectories(directory)) return FailWithErrno(errno, "Cannot make " + directory, error);
  if (::chmod(directory.c_str(), 0700) != 0) return FailWithErrno(errno, "Cannot protect " + directory, error);

  const std::size_t slash = path.find_last_of('/');
  std::string temporary = directory + "/." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // created 0600
  if (fd < 0) return FailWithErrno(errno, "Cannot create a file in " + directory, error);
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const int number = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return FailWithErrno(number, "Cannot write " + temporary, error);
  }
  if (::close(fd) != 0) {
    const int number = errno;
    ::unlink(temporary.c_str());
    return FailWithErrno(number, "Cannot write " + temporary, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int number = errno;
    ::unlink(temporary.c_str());
    return FailWithErrno(number, "Cannot replace " + path, error);
  }
  // The rename itself lasts once the folder is synced.
  const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return platform::B_OK;
}

platform::status_t ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FailWithErrno(errno, "Cannot open " + path, error);
  std::ifstream file(path, std::ios::binary);
  if (!file) return FailWithErrno(errno != 0 ? errno : EACCES, "Cannot open " + path, error);
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return FailWithErrno(errno, "Cannot read " + path, error);
  *text = content.str();
  return platform::B_OK;
}

}  // namespace recognition

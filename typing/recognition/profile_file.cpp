#include "typing/recognition/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "typing/recognition/profile_text.h"

namespace recognition {
namespace {

platform::status_t FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return platform::B_ENTRY_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return platform::B_NOT_ALLOWED;
    case ENOMEM:
      return platform::B_NO_MEMORY;
    default:
      return platform::B_ERROR;
  }
}

platform::status_t Fail(int number, const std::string& what, std::string* error) {
  if (error) *error = what + ": " + std::strerror(number);
  return FromErrno(number);
}

std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `directory` and its missing parents, each 0700.
bool MakeDirectories(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  const std::string parent = Parent(directory);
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

std::string ProfileDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/clavito";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/clavito";
  return {};
}

platform::status_t ProfilePath(const std::string& directory, const std::string& user,
                               std::string* path) {
  if (directory.empty() || user.empty() || user[0] == '.' ||
      user.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return platform::B_BAD_VALUE;
  *path = directory + "/" + user + ".profile";
  return platform::B_OK;
}

platform::status_t SaveProfile(const std::string& path, const RecognitionProfile& profile,
                               std::string* error) {
  if (profile.network.empty() || profile.network.find('\n') != std::string::npos) {
    if (error) *error = "The profile names no network it belongs to.";
    return platform::B_BAD_VALUE;
  }
  const std::string directory = Parent(path);
  if (!MakeDirectories(directory)) return Fail(errno, "Cannot make " + directory, error);
  // The folder holds typing rhythms: only its owner may look into it.
  if (::chmod(directory.c_str(), 0700) != 0) return Fail(errno, "Cannot protect " + directory, error);

  const std::size_t slash = path.find_last_of('/');
  std::string temporary = directory + "/." +
                          (slash == std::string::npos ? path : path.substr(slash + 1)) + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // created 0600
  if (fd < 0) return Fail(errno, "Cannot create a file in " + directory, error);
  const std::string text = ProfileText(profile);
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const int number = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(number, "Cannot write " + temporary, error);
  }
  if (::close(fd) != 0) {
    const int number = errno;
    ::unlink(temporary.c_str());
    return Fail(number, "Cannot write " + temporary, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int number = errno;
    ::unlink(temporary.c_str());
    return Fail(number, "Cannot replace " + path, error);
  }
  // The rename itself lasts once the folder is synced.
  const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return platform::B_OK;
}

platform::status_t LoadProfile(const std::string& path, RecognitionProfile* profile,
                               std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Fail(errno, "Cannot open " + path, error);
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(errno != 0 ? errno : EACCES, "Cannot open " + path, error);
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return Fail(errno, "Cannot read " + path, error);
  std::string why;
  const platform::status_t status = ParseProfileText(text.str(), profile, &why);
  if (status != platform::B_OK && error) *error = path + ", " + why;
  return status;
}

platform::status_t NetworkIdentityOfFile(const std::string& path, std::string* identity,
                                         std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(errno, "Cannot open " + path, error);
  uint64_t hash = 14695981039346656037ull;
  char buffer[4096];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    for (std::streamsize i = 0; i < file.gcount(); ++i) {
      hash ^= uint8_t(buffer[i]);
      hash *= 1099511628211ull;
    }
    if (file.eof()) break;
  }
  if (file.bad()) return Fail(errno, "Cannot read " + path, error);
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  const std::size_t slash = path.find_last_of('/');
  *identity = (slash == std::string::npos ? path : path.substr(slash + 1)) + " fnv1a64:" + digest;
  return platform::B_OK;
}

}  // namespace recognition

#include "typing/recognition/profile_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_text.h"

namespace recognition {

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
  // The folder and the file hold typing rhythms: only their owner may look into them.
  return WritePrivateFile(path, ProfileText(profile), error);
}

platform::status_t LoadProfile(const std::string& path, RecognitionProfile* profile,
                               std::string* error) {
  return LoadPrivateFile(path, kLargestProfileBytes, profile, ParseProfileText, error);
}

std::string NetworkIdentity(const std::string& path, const std::string& content) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : content) {
    hash ^= uint8_t(c);
    hash *= 1099511628211ull;
  }
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  const std::size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? path : path.substr(slash + 1)) + " fnv1a64:" + digest;
}

platform::status_t NetworkIdentityOfFile(const std::string& path, std::string* identity,
                                         std::string* error) {
  std::string content;
  const platform::status_t read = ReadRegularFile(path, kLargestNetworkFileBytes, &content, error);
  if (read != platform::B_OK) return read;
  *identity = NetworkIdentity(path, content);
  return platform::B_OK;
}

}  // namespace recognition

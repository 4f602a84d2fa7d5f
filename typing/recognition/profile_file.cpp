/*
 * Maps a user name to a profile path, stores and loads the profile there, and derives the
 * identities by which a profile names its networks. Saving checks those names before anything is
 * written, so a refused profile leaves the stored one as it was. Loading narrows the file's mode
 * first, then reads and parses it, and a missing file gives an empty optional, not an error.
 */
#include "typing/recognition/profile_file.h"

#include <cstdint>
#include <cstdio>

#include "platform/core/xdg_dir.h"
#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_text.h"

namespace recognition {

std::string ProfileDirectory() { return platform::XdgDir(platform::XdgKind::kData, "clavito"); }

platform::Result<std::string> ProfilePath(const std::string& directory, const std::string& user) {
  // The length 2 keeps the NUL in the search set; without it the literal would end after the
  // slash. A slash would lead into another folder, a NUL would cut the path short in system calls,
  // and the leading dot rules out names such as "..".
  if (directory.empty() || user.empty() || user[0] == '.' ||
      user.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return platform::Status(platform::B_BAD_VALUE);
  return directory + "/" + user + ".profile";
}

platform::Status SaveProfile(const std::string& path, const RecognitionProfile& profile,
                             const platform::Files& files) {
  if (profile.networks.empty() || profile.networks.size() > std::size_t(kEnsembleNetworks))
    return platform::Status(platform::B_BAD_VALUE, "The profile names no network it belongs to.");
  for (const std::string& network : profile.networks)
    if (network.empty() || network.find('\n') != std::string::npos)
      return platform::Status(platform::B_BAD_VALUE, "The profile names no network it belongs to.");
  // The folder and the file hold typing rhythms: only their owner may look into them.
  return WritePrivateFile(path, ProfileText(profile), files);
}

platform::Result<std::optional<RecognitionProfile>> LoadProfile(const std::string& path) {
  // The profile holds typing rhythms: one that others may read is theirs no longer.
  if (platform::Status kept = MakeOwnerOnly(path); !kept.ok()) return kept;
  return LoadPrivateFile<RecognitionProfile>(path, kLargestProfileBytes, ParseProfileText);
}

// The 64-bit FNV-1a hash of the content, after the file's bare name. Moving a network file to
// another folder keeps its identity, while renaming it or changing its content gives another.
std::string NetworkIdentity(const std::string& path, const std::string& content) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : content) {
    // The cast matters where char is signed: a byte above 127 would otherwise extend its sign into
    // the upper bits and change the hash.
    hash ^= uint8_t(c);
    hash *= 1099511628211ull;
  }
  // Sixteen hex digits, zero-padded so that every digest has the same length, and the closing NUL.
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
  const std::size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? path : path.substr(slash + 1)) + " fnv1a64:" + digest;
}

platform::Result<std::string> NetworkIdentityOfFile(const std::string& path) {
  // A network file beyond the bound, or one that is not a regular file, yields the read's failure
  // and no identity.
  const platform::Result<std::string> content = ReadRegularFile(path, kLargestNetworkFileBytes);
  if (!content.ok()) return content.status();
  return NetworkIdentity(path, *content);
}

}  // namespace recognition

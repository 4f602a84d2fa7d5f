/*
 * Turns a device number into a directory by trying the caller's own directory, then mount entries
 * with the same major and minor numbers, and last a stat of the mount points.
 */
#include "platform/core/volume_directory.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {

namespace {

// Mount points in mountinfo escape space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto octal = [&](size_t at) { return text[at] >= '0' && text[at] <= '7'; };
    // The length test keeps the three digits inside the string; a backslash without them is copied
    // as it is. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space.
    if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out.push_back(char((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

struct Mount {
  std::string directory;
  unsigned major = 0, minor = 0;
};

std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  std::ifstream file("/proc/self/mountinfo");
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, directory;
    // The mount point is the fifth field, so the rest of the line is left unread.
    if (!(fields >> id >> parent >> numbers >> root >> directory)) continue;
    Mount mount;
    if (std::sscanf(numbers.c_str(), "%u:%u", &mount.major, &mount.minor) != 2) continue;
    mount.directory = Unescape(directory);
    mounts.push_back(std::move(mount));
  }
  return mounts;
}

}  // namespace

std::string DirectoryOnDevice(dev_t device, const std::string& query_directory) {
  // Statuses are negative, so with this test passed a failed dev_for_path below cannot equal the
  // device.
  if (device < 0) return {};
  if (!query_directory.empty() && dev_for_path(query_directory) == device) return query_directory;
  const std::vector<Mount> mounts = ReadMounts();
  for (const Mount& mount : mounts)
    if (::dev_t(device) == makedev(mount.major, mount.minor)) return mount.directory;
  // Some file systems (btrfs subvolumes) give their files another number than their mount.
  for (const Mount& mount : mounts)
    if (dev_for_path(mount.directory) == device) return mount.directory;
  return {};
}

}  // namespace platform

/*
 * Turns the regular files of one directory into ScannedFile records and sorts such records by age,
 * without changing a file. ScanStoreDirectory opens each entry and reads its attributes through
 * that one descriptor; an attribute that is missing or of the wrong type or size stays empty, and
 * the file is still listed. Shared entry numbers are dropped after the loop, since they show only
 * once all files are known. SortNewestFirst needs the generation of each record to be set, so a
 * scan must be filtered before it is sorted.
 */
#include "store/store_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/core/file_descriptor.h"
#include "platform/core/storage.h"
#include "store/schema.h"

namespace store {
namespace {

// The longest owner text the repair reads; longer ones cannot be a signature with a bus name.
constexpr int64_t kLongestOwner = 4096;

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

template <typename T>
std::optional<T> ReadNumber(int fd, const char* name, platform::type_code type) {
  platform::attr_info info;
  if (platform::fs_stat_attr(fd, name, &info) != platform::B_OK || info.type != type ||
      info.size != int64_t(sizeof(T))) {
    return std::nullopt;
  }
  T value{};
  if (platform::fs_read_attr(fd, name, type, 0, &value, sizeof value) != ssize_t(sizeof value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> ReadOwner(int fd) {
  platform::attr_info info;
  if (platform::fs_stat_attr(fd, ATTR_SIGN_APP, &info) != platform::B_OK ||
      info.type != ATTR_SIGN_APP_TYPE || info.size < 1 || info.size > kLongestOwner) {
    return std::nullopt;
  }
  std::string text(size_t(info.size), '\0');
  if (platform::fs_read_attr(fd, ATTR_SIGN_APP, ATTR_SIGN_APP_TYPE, 0,
                             text.data(), text.size()) != ssize_t(text.size())) {
    return std::nullopt;
  }
  if (text.back() == '\0') text.pop_back();  // the terminator; a NUL inside stays
  return text;
}

// The entry number, when the store could have written it.
std::optional<int64_t> ReadEntryNumber(int fd) {
  const std::optional<int64_t> number =
      ReadNumber<int64_t>(fd, ATTR_ENTRY_NUMBER, ATTR_ENTRY_NUMBER_TYPE);
  // A number out of range counts as none: 9007199254740992 (2 to the 53rd) is still accepted, one
  // more is not.
  if (!number || *number < 0 || *number > LARGEST_ENTRY_NUMBER) return std::nullopt;
  return number;
}

// Drops the entry numbers that two tagged networks share (a copy, or a forgery).
void DropSharedEntryNumbers(std::vector<ScannedFile>& files) {
  // Counts first and drops second, so that every carrier loses the number and not only the later
  // ones: of 7, 7 and 9 only the 9 stays. A file that is no tagged network neither counts nor
  // loses its number.
  std::map<int64_t, int> carriers;
  for (const ScannedFile& file : files) {
    if (file.IsTaggedNetwork() && file.entry_number) ++carriers[*file.entry_number];
  }
  for (ScannedFile& file : files) {
    if (file.IsTaggedNetwork() && file.entry_number && carriers[*file.entry_number] > 1) {
      file.entry_number.reset();
    }
  }
}

}  // namespace

bool IsNetworkFileName(std::string_view name) {
  // Only one leading minus is taken off, so the next dash must be the separator: -5-2 is split
  // into 5 and 2, while 5--2 and 5- fail in AllDigits.
  if (name.starts_with('-')) name.remove_prefix(1);
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return AllDigits(name);
  return AllDigits(name.substr(0, dash)) && AllDigits(name.substr(dash + 1));
}

platform::Result<std::vector<ScannedFile>> ScanStoreDirectory(const std::string& directory) {
  auto unreadable = [&directory](int error) {
    return platform::Status(platform::StatusFromErrno(error),
                            "cannot read the store " + directory + ": " + std::strerror(error));
  };
  std::vector<ScannedFile> files;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT) return files;  // no store yet: no networks
    return unreadable(errno);
  }
  for (;;) {
    // Cleared on every pass, because the calls in the loop body may leave errno set, and the end
    // of the directory would then look like a failed read.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // The end of the directory leaves errno alone; a failed read sets it.
      if (const int error = errno; error != 0) {
        ::closedir(dir);
        return unreadable(error);
      }
      break;
    }
    ScannedFile file;
    file.name = entry->d_name;
    if (file.name == "." || file.name == "..") continue;
    file.path = directory + "/" + file.name;
    // O_NONBLOCK keeps a FIFO in the directory from holding up the scan until a writer comes; a
    // link fails to open and is skipped below.
    const platform::FileDescriptor fd(
        ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    file.modified_ns = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.generation =
        ReadNumber<int32_t>(fd.get(), ATTR_GENERATION, ATTR_GENERATION_TYPE);
    file.owner = ReadOwner(fd.get());
    file.id = ReadNumber<int64_t>(fd.get(), ATTR_ID, ATTR_ID_TYPE);
    platform::attr_info id_info;
    file.entry_number = ReadEntryNumber(fd.get());
    // Asked apart from id: an identifier of another type leaves id empty but still sets this.
    file.has_id_attribute =
        platform::fs_stat_attr(fd.get(), ATTR_ID, &id_info) == platform::B_OK;
    platform::attr_info mark_info;
    file.marked_unreadable =
        platform::fs_stat_attr(fd.get(), ATTR_UNREADABLE, &mark_info) == platform::B_OK;
    files.push_back(std::move(file));
  }
  ::closedir(dir);
  DropSharedEntryNumbers(files);
  return files;
}

void SortNewestFirst(std::vector<ScannedFile>& networks) {
  std::sort(networks.begin(), networks.end(), [](const ScannedFile& a, const ScannedFile& b) {
    // Compared with >, so the greater comes first: in one generation entry number 8 precedes 5,
    // and 5 precedes a later file without a number. has_value stands before the value so that a
    // real 0 still beats none.
    return std::tuple(*a.generation, a.entry_number.has_value(), a.entry_number.value_or(0),
                      a.modified_ns, a.name) >
           std::tuple(*b.generation, b.entry_number.has_value(), b.entry_number.value_or(0),
                      b.modified_ns, b.name);
  });
}

}  // namespace store

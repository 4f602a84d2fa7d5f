/*
 * Moves named store entries into a subfolder of the store and thins that subfolder out by age and
 * count. Take and Trim both begin with Open, which keeps a folder that passed its checks open in
 * folder_ and a refusal in refusal_, so neither is decided twice. Moves, listings and removals
 * then go through the open descriptor and stay in the folder that was checked, even if its name
 * later belongs to something else.
 */
#include "store/set_aside_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace store {
namespace {

// The networks are biometric templates: only their user may read them, set aside or not.
constexpr mode_t kFolderMode = 0700;
// How many "<name>.<n>" names are tried before giving up on a move.
constexpr int kMaxNameSuffix = 100000;

int OpenFolderAt(int store_fd) {
  return ::openat(store_fd, kSetAsideFolderName,
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

SetAsideFolder::SetAsideFolder(int store_fd, const std::string& store_directory,
                               const platform::Files& files)
    : store_fd_(store_fd), path_(store_directory + "/" + kSetAsideFolderName), files_(files) {}

// Looks at the name again after a failed open, only to word the refusal. The last answer is left
// for a folder of this user's that still cannot be opened, for instance for want of read
// permission.
std::string SetAsideFolder::WhatIsThere() const {
  struct stat info {};
  if (::fstatat(store_fd_, kSetAsideFolderName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::string("cannot be opened: ") + std::strerror(errno);
  }
  if (S_ISLNK(info.st_mode)) return "is a symbolic link";
  if (S_ISREG(info.st_mode)) return "is a file";
  if (!S_ISDIR(info.st_mode)) return "is no folder";
  if (info.st_uid != ::geteuid()) return "is a folder of another user";
  return "cannot be opened";
}

// A missing folder is not remembered, so a Trim that found none does not keep a later Take from
// making it.
platform::Status SetAsideFolder::Open(bool make) {
  if (folder_) return platform::Status();
  auto refuse = [this](std::string why) {
    refusal_ = "the set-aside folder " + path_ + " " + why +
               ": it is left as it is, and no unreadable network is moved into it";
    return platform::Status(platform::B_NOT_ALLOWED, *refusal_);
  };
  if (refusal_) return platform::Status(platform::B_NOT_ALLOWED, *refusal_);

  int fd = OpenFolderAt(store_fd_);
  if (fd < 0 && errno == ENOENT) {
    if (!make) return platform::Status(platform::B_ENTRY_NOT_FOUND);
    const platform::status_t made = files_.MakeSubdirectory(store_fd_, kSetAsideFolderName,
                                                            kFolderMode);
    // B_FILE_EXISTS means that something took the name after the first open; the second open and
    // the checks below judge it.
    if (made != platform::B_OK && made != platform::B_FILE_EXISTS) {
      return platform::Status(made, "cannot make " + path_ + ": " + platform::StatusText(made));
    }
    fd = OpenFolderAt(store_fd_);
  }
  if (fd < 0) return refuse(WhatIsThere());
  folder_.emplace(fd);
  struct stat info {};
  const bool read = ::fstat(fd, &info) == 0;
  // Kept now, because closing the descriptor in folder_.reset() may change errno before the
  // message is built.
  const int error = errno;
  // Only a folder of this user's is ours: anything else may be someone's documents.
  if (read && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) return platform::Status();
  folder_.reset();
  return refuse(!read ? std::string("cannot be read: ") + std::strerror(error)
                : !S_ISDIR(info.st_mode) ? "is no folder"
                                         : "is a folder of another user");
}

platform::Status SetAsideFolder::Take(const std::string& name) {
  if (platform::Status opened = Open(true); !opened.ok()) return opened;
  // Starts as B_FILE_EXISTS so that the first pass runs. With 17 and 17.1 already in the folder, n
  // = 2 moves the entry 17 to 17.2; any other status ends the search.
  platform::status_t moved = platform::B_FILE_EXISTS;
  std::string target;
  for (int n = 0; n <= kMaxNameSuffix && moved == platform::B_FILE_EXISTS; ++n) {
    target = n == 0 ? name : name + "." + std::to_string(n);
    moved = files_.Rename(store_fd_, name, folder_->get(), target);
  }
  if (moved != platform::B_OK) {
    return platform::Status(moved, "cannot move it to " + path_ + "/" + target + ": " +
                                       platform::StatusText(moved));
  }
  files_.Sync(folder_->get());
  return platform::Status();
}

void SetAsideFolder::Trim() {
  if (!Open(false).ok()) return;
  struct Aside {
    int64_t moved_ns;  // the last change of the file's status: its move into the folder
    std::string name;
  };
  std::vector<Aside> files;
  // A listing of its own: closing it closes the copy of the descriptor, not the folder's.
  DIR* listing = ::fdopendir(::fcntl(folder_->get(), F_DUPFD_CLOEXEC, 0));
  if (listing == nullptr) return;
  ::rewinddir(listing);
  // The copied descriptor shares its read position with folder_, so without the rewind a second
  // Trim would start where the first stopped.
  while (const dirent* entry = ::readdir(listing)) {
    struct stat info {};
    if (::fstatat(folder_->get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    files.push_back({int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
                     entry->d_name});
  }
  ::closedir(listing);
  std::sort(files.begin(), files.end(),
            [](const Aside& a, const Aside& b) { return a.moved_ns > b.moved_ns; });
  const int64_t oldest_kept_ns =
      (int64_t(std::time(nullptr)) - int64_t(kSetAsideDays) * 24 * 3600) * 1000000000;
  bool removed = false;
  for (size_t i = 0; i < files.size(); ++i) {
    // The list is newest first, so the index is the rank: of 25 files those at 20 to 24 go
    // whatever their age, and a file past 30 days (2592000 seconds) goes even when it is alone.
    if (i >= kSetAsideKept || files[i].moved_ns < oldest_kept_ns) {
      removed |= files_.RemoveIn(folder_->get(), files[i].name) == platform::B_OK;
    }
  }
  if (removed) files_.Sync(folder_->get());
}

}  // namespace store

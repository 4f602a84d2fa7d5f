#pragma once
// The subfolder of the store where the start-up repair sets aside networks that the engine
// cannot read, and how long and how many of them it keeps there. The folder is reached only
// relative to the store's own open directory and never through a link: a link, a file, a
// folder of another user or anything else of its name is refused, and left exactly as it is.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/file_descriptor.h"
#include "platform/core/result.h"
#include "platform/core/files.h"

namespace store {

inline constexpr const char* kSetAsideFolderName = "unreadable";
inline constexpr int kSetAsideDays = 30;
inline constexpr size_t kSetAsideKept = 20;

class SetAsideFolder {
 public:
  // The folder kSetAsideFolderName of the open store directory `store_fd` (named
  // `store_directory` in messages). Nothing is opened or made before it is needed.
  SetAsideFolder(int store_fd, const std::string& store_directory, const platform::Files& files);
  SetAsideFolder(const SetAsideFolder&) = delete;
  SetAsideFolder& operator=(const SetAsideFolder&) = delete;

  // Moves the store's entry `name` into the folder (made, mode 0700, when missing), as `name`
  // or, when that is taken, `name`.1, `name`.2, ... A refused folder, or a move that fails,
  // leaves the entry in the store and says why.
  platform::Status Take(const std::string& name);
  // Removes the regular files that came into the folder more than kSetAsideDays ago, and
  // those beyond the kSetAsideKept newest. Nothing else in it is touched; a missing folder is
  // not made, a refused one is left alone.
  void Trim();
  // Why the folder was refused (a link, a file, another user's...), once it was looked at.
  const std::optional<std::string>& Refusal() const { return refusal_; }
  const std::string& Path() const { return path_; }

 private:
  // Opens the folder once (making it when `make` and nothing has its name); B_ENTRY_NOT_FOUND
  // when it is missing and not made; a refusal sets `refusal_`.
  platform::Status Open(bool make);
  // The words for what lies under the folder's name, when it is no folder of ours.
  std::string WhatIsThere() const;

  int store_fd_;
  std::string path_;
  const platform::Files& files_;
  std::optional<platform::FileDescriptor> folder_;  // once opened and found ours
  std::optional<std::string> refusal_;
};

}  // namespace store

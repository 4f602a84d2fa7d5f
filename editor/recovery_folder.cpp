/*
 * Keeps unsaved documents as files in one folder and finds again those an earlier run left behind.
 * NewName gives a name, Write stores a document under it in the form RecoveryText lays out, and
 * Remove deletes it. Leftovers reads back what lies in the folder, and SetAside takes a file out
 * of that list by changing its ending. Names carry a start time and the process id, which keeps
 * runs apart.
 */
#include "editor/recovery_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/files.h"
#include "platform/core/xdg_dir.h"
#include "typing/recognition/private_file.h"

namespace editor {

namespace {

constexpr const char* kSuffix = ".recovery";
// Added after the whole name, as in 1767225600000-4242-1.recovery.damaged, so the name no longer
// ends in kSuffix and Leftovers passes it over.
constexpr const char* kDamagedSuffix = ".damaged";
// Not owned: whoever sets it must clear it before the folder object goes.
RecoveryFolder* current_folder = nullptr;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string RecoveryFolderPath() { return platform::XdgDir(platform::XdgKind::kState, "scribio") + "/recovery"; }

RecoveryFolder::RecoveryFolder(std::string folder, Writer writer)
    : folder_(std::move(folder)),
      writer_(writer ? std::move(writer) : Writer([](const std::string& path, const std::string& text) {
        return recognition::WritePrivateFile(path, text);
      })) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  run_ = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + "-" +
         std::to_string(::getpid());
}

RecoveryFolder* RecoveryFolder::Current() { return current_folder; }
void RecoveryFolder::SetCurrent(RecoveryFolder* folder) { current_folder = folder; }

std::string RecoveryFolder::NewName() {
  // Numbered across the whole process, so that two folders of one run never share a name.
  static int serial = 0;
  return run_ + "-" + std::to_string(++serial) + kSuffix;
}

platform::Status RecoveryFolder::Write(const std::string& name,
                                       const RecoveredDocument& document) const {
  if (folder_.empty())
    return platform::Status(platform::B_ENTRY_NOT_FOUND, "No folder for recovery files (HOME is not set)");
  return writer_(PathOf(name), RecoveryText(document));
}

void RecoveryFolder::Remove(const std::string& name) const {
  if (folder_.empty() || name.empty()) return;
  // A file that cannot be deleted is not reported; it stays, and Leftovers finds it again.
  if (::unlink(PathOf(name).c_str()) == 0) platform::SyncDirectoryEntries(folder_);
}

std::vector<RecoveryFolder::Leftover> RecoveryFolder::Leftovers() const {
  std::vector<std::string> names;
  if (DIR* directory = folder_.empty() ? nullptr : ::opendir(folder_.c_str())) {
    while (const dirent* entry = ::readdir(directory)) {
      const std::string name = entry->d_name;
      if (name[0] != '.' && EndsWith(name, kSuffix)) names.push_back(name);
    }
    ::closedir(directory);
  }
  // readdir promises no order; the milliseconds at the front of the names put earlier runs first.
  std::sort(names.begin(), names.end());
  std::vector<Leftover> leftovers;
  for (const std::string& name : names) {
    // Documents have no size bound; neither has the file that keeps one.
    platform::Result<std::string> text =
        recognition::ReadRegularFile(PathOf(name), std::numeric_limits<std::size_t>::max() / 2);
    // A file that cannot be read stays in the list with its error, so the caller hears of it and
    // the rest are still read.
    if (!text.ok()) {
      leftovers.push_back({name, text.status()});
      continue;
    }
    platform::Result<RecoveredDocument> document = ParseRecoveryText(*text);
    // The path goes in front of the message, since the parser does not know which file its text
    // came from.
    if (!document.ok())
      leftovers.push_back({name, platform::Status(document.status().code(),
                                                  PathOf(name) + ", " + document.status().message())});
    else
      leftovers.push_back({name, std::move(document)});
  }
  return leftovers;
}

platform::Result<std::string> RecoveryFolder::SetAside(const std::string& name) const {
  const std::string aside = PathOf(name) + kDamagedSuffix;
  // A rename within the folder keeps the bytes as they are and replaces an older file of that
  // name.
  if (::rename(PathOf(name).c_str(), aside.c_str()) != 0)
    return recognition::FailWithErrno(errno, "Cannot set " + PathOf(name) + " aside");
  platform::SyncDirectoryEntries(folder_);
  return aside;
}

}  // namespace editor

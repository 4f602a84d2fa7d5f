#pragma once
// RecoveryFolder: where the editor keeps its unsaved documents
// ($XDG_STATE_HOME/scribio/recovery, ~/.local/state/scribio/recovery without it; folder 0700,
// files 0600). Each document window of a run writes one file, durably (a synced temporary
// file renamed over the old one, the folder synced), and removes it once the document is
// saved or closed without saving. Files left by a run that ended otherwise are offered at
// the next granted login; a damaged one is set aside (renamed to end in ".damaged"), never
// opened.
#include <functional>
#include <string>
#include <vector>

#include "editor/recovery_file.h"
#include "platform/core/result.h"

namespace editor {

// The folder's path: $XDG_STATE_HOME/scribio/recovery (platform::XdgDir).
std::string RecoveryFolderPath();

class RecoveryFolder {
 public:
  // Writes a whole private file (a seam for tests: recognition::WritePrivateFile by default).
  using Writer = std::function<platform::Status(const std::string& path, const std::string& text)>;

  explicit RecoveryFolder(std::string folder, Writer writer = {});

  // The folder of this program's run (nullptr when there is none): TextApp sets it.
  static RecoveryFolder* Current();
  static void SetCurrent(RecoveryFolder* folder);

  // A file name no other document of this run or an earlier one uses.
  std::string NewName();
  platform::Status Write(const std::string& name, const RecoveredDocument& document) const;
  void Remove(const std::string& name) const;

  // A file left by an earlier run, read strictly.
  struct Leftover {
    std::string name;
    platform::Result<RecoveredDocument> document;
  };
  // The recovery files there now, oldest name first (none when the folder does not exist).
  std::vector<Leftover> Leftovers() const;
  // Renames a damaged file so that it is kept but never offered again; gives its new path.
  platform::Result<std::string> SetAside(const std::string& name) const;

  const std::string& Folder() const { return folder_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
  Writer writer_;
  std::string run_;  // names this run in its files' names
};

}  // namespace editor

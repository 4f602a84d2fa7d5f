/*
 * Builds a folder path from an environment variable or HOME, as text only: nothing is created or
 * checked on disk.
 */
#include "platform/core/xdg_dir.h"

#include <cstdlib>

namespace platform {
namespace {

struct KindFolders {
  const char* variable;
  const char* under_home;
};

KindFolders FoldersOf(XdgKind kind) {
  switch (kind) {
    case XdgKind::kData: return {"XDG_DATA_HOME", "/.local/share"};
    case XdgKind::kConfig: return {"XDG_CONFIG_HOME", "/.config"};
    case XdgKind::kState: return {"XDG_STATE_HOME", "/.local/state"};
    case XdgKind::kCache: return {"XDG_CACHE_HOME", "/.cache"};
  }
  // Only a value cast from outside the enumerators gets here.
  return {"XDG_DATA_HOME", "/.local/share"};
}

}  // namespace

std::string XdgDir(XdgKind kind, const std::string& program) {
  const KindFolders folders = FoldersOf(kind);
  const char* set = std::getenv(folders.variable);
  // An empty value fails on its terminating NUL; XDG_CACHE_HOME=/tmp/c with program p gives
  // /tmp/c/p.
  if (set != nullptr && set[0] == '/') return std::string(set) + "/" + program;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + folders.under_home + "/" + program;
}

}  // namespace platform

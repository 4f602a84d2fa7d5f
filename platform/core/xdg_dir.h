#pragma once
// XdgDir: the folder a program keeps its files of one kind in, after the XDG base directory
// rules, so that the store, the profiles, the settings and the login tries all find their
// folders the same way.
#include <string>

namespace platform {

enum class XdgKind {
  kData,    // $XDG_DATA_HOME, by default ~/.local/share
  kConfig,  // $XDG_CONFIG_HOME, by default ~/.config
  kState,   // $XDG_STATE_HOME, by default ~/.local/state
  kCache,   // $XDG_CACHE_HOME, by default ~/.cache
};

// `program`'s folder of `kind`: the kind's variable followed by /`program` when the variable
// holds an absolute path (an empty or relative one is ignored, as the rules ask), otherwise the
// default under $HOME. Without HOME (unset or empty) the default is taken from the root
// ("/.local/share/<program>"), so the path is never empty; a program there usually may not
// write, and says so when it tries.
std::string XdgDir(XdgKind kind, const std::string& program);

}  // namespace platform

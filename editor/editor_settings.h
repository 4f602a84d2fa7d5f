#pragma once
// The editor's settings: how many minutes without key or pointer input in its windows lock it
// again. They live in $XDG_CONFIG_HOME/scribio/settings (~/.config/scribio/settings without
// it), one line "lock_after_minutes N" (0: never), read as strictly as the other private
// files: a file that is not exactly that is reported, and the default holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace editor {

inline constexpr double kDefaultLockAfterMinutes = 10;
// The longest idle time a setting may name: a day.
inline constexpr double kLongestLockAfterMinutes = 1440;
inline constexpr std::size_t kLargestEditorSettingsBytes = 4096;

// The settings file's path: $XDG_CONFIG_HOME/scribio/settings (platform::XdgDir).
std::string EditorSettingsPath();

// Minutes written as digits with at most three decimals ("10", "0.05"), at most
// kLongestLockAfterMinutes; nothing for anything else.
std::optional<double> ParseLockMinutes(const std::string& text);

// The idle minutes a settings text names; B_BAD_DATA, saying why, for one that is not settings.
platform::Result<double> ParseEditorSettingsText(const std::string& text);

// The idle minutes of the file at `path`: the default when there is no file; the failure
// (with the file's path) of one that cannot be read or is not settings.
platform::Result<double> LoadLockAfterMinutes(const std::string& path);

// Milliseconds of the idle time; 0 for never.
int64_t LockAfterMs(double minutes);

}  // namespace editor

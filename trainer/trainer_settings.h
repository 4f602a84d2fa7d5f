#pragma once
// The trainer's settings: whether it learns with the adaptive recogniser. They live in
// $XDG_CONFIG_HOME/clavito/settings (~/.config/clavito/settings without it), one item per
// line ("adaptive_recognition on" or "off"), written atomically; without the file every
// setting has its default, and the trainer works as it always did.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/files.h"
#include "platform/core/result.h"

namespace trainer {

// The largest settings file read: the settings take one line of about 25 bytes; the bound
// leaves room for many more items.
inline constexpr std::size_t kLargestSettingsBytes = 64 * 1024;

struct TrainerSettings {
  bool adaptive_recognition = false;
  bool operator==(const TrainerSettings&) const = default;
};

// The settings file's path, in platform::XdgDir's config folder of clavito.
std::string SettingsPath();

// The text of the settings file, and the settings a text holds. B_BAD_DATA (saying why) for
// an empty text, a last line without its end, or a line that is not a known item with a
// known value or repeats one.
std::string SettingsText(const TrainerSettings& settings);
platform::Result<TrainerSettings> ParseSettingsText(const std::string& text);

// The settings at `path`; nothing when there is no file. B_BAD_DATA for a file that is not
// settings, is not a regular file or is larger than kLargestSettingsBytes.
platform::Result<std::optional<TrainerSettings>> LoadSettings(const std::string& path);
// The settings the trainer works with: those at `path`, the defaults when there is no file
// or it cannot be used.
TrainerSettings SettingsOrDefaults(const std::string& path);
// Writes the settings atomically (recognition::WritePrivateFile through `files`: folder 0700,
// file 0600). B_BAD_VALUE for an empty path.
platform::Status SaveSettings(const std::string& path, const TrainerSettings& settings,
                              const platform::Files& files = platform::SystemFiles());

}  // namespace trainer

/*
 * Finds the settings file, checks its text and converts its minutes for a timer.
 * LoadLockAfterMinutes hands ParseEditorSettingsText to LoadPrivateFile as the parser, and that
 * leaves the number to ParseLockMinutes, which the command line uses too, so both take the same
 * spellings.
 */
#include "editor/editor_settings.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/xdg_dir.h"
#include "typing/recognition/private_file.h"

namespace editor {

namespace {

constexpr const char* kLockAfterKey = "lock_after_minutes";

}  // namespace

std::string EditorSettingsPath() { return platform::XdgDir(platform::XdgKind::kConfig, "scribio") + "/settings"; }

std::optional<double> ParseLockMinutes(const std::string& text) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // Four digits are enough for 1440. "5." and ".5" are both refused.
  if (whole.empty() || whole.size() > 4 || (point != std::string::npos && fraction.empty()) ||
      fraction.size() > 3)
    return std::nullopt;
  // Only digits may stand around the first point, so signs, exponents, spaces and a second point
  // are refused before strtod, which would accept some of them.
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return std::nullopt;
  const double minutes = std::strtod(text.c_str(), nullptr);
  if (minutes > kLongestLockAfterMinutes) return std::nullopt;
  return minutes;
}

platform::Result<double> ParseEditorSettingsText(const std::string& text) {
  const auto bad = [](const std::string& why) { return platform::Status(platform::B_BAD_DATA, why); };
  const std::string prefix = std::string(kLockAfterKey) + " ";
  // Without the final newline, "10" cut short to "1" would pass as a valid setting.
  if (text.empty() || text.back() != '\n') return bad("the settings are cut short");
  const std::string line = text.substr(0, text.size() - 1);
  if (line.find('\n') != std::string::npos || line.compare(0, prefix.size(), prefix) != 0)
    return bad("it is not one line \"lock_after_minutes N\"");
  const std::optional<double> minutes = ParseLockMinutes(line.substr(prefix.size()));
  if (!minutes) return bad("\"" + line.substr(prefix.size()) + "\" is not a number of minutes from 0 to 1440");
  return *minutes;
}

platform::Result<double> LoadLockAfterMinutes(const std::string& path) {
  if (path.empty()) return kDefaultLockAfterMinutes;
  platform::Result<std::optional<double>> loaded = recognition::LoadPrivateFile<double>(
      path, kLargestEditorSettingsBytes, ParseEditorSettingsText);
  if (!loaded.ok()) return loaded.status();
  // An empty optional here is not a failure, which was returned above.
  return loaded->value_or(kDefaultLockAfterMinutes);
}

// Rounds because a decimal fraction may fall just under a whole number: 0.05 gives 3000, and the
// smallest non-zero setting, 0.001, gives 60, so only zero becomes 0.
int64_t LockAfterMs(double minutes) { return int64_t(std::llround(minutes * 60'000)); }

}  // namespace editor

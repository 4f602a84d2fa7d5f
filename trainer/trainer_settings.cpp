#include "trainer/trainer_settings.h"

#include <sstream>

#include "platform/core/xdg_dir.h"
#include "typing/recognition/private_file.h"

namespace trainer {
namespace {

constexpr const char* kAdaptiveKey = "adaptive_recognition";

}  // namespace

std::string SettingsPath() {
  return platform::XdgDir(platform::XdgKind::kConfig, "clavito") + "/settings";
}

std::string SettingsText(const TrainerSettings& settings) {
  return std::string(kAdaptiveKey) + (settings.adaptive_recognition ? " on\n" : " off\n");
}

platform::Result<TrainerSettings> ParseSettingsText(const std::string& text) {
  const auto bad = [](const std::string& why) {
    return platform::Status(platform::B_BAD_DATA, why);
  };
  // A save writes every item, each on a whole line: anything less was cut short.
  if (text.empty()) return bad("the settings are empty");
  // Checked before the loop because getline also accepts a last line without its end:
  // "adaptive_recognition on" with no newline would otherwise pass.
  if (text.back() != '\n') return bad("the settings are cut short");
  TrainerSettings parsed;
  bool seen = false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string key, value, extra;
    words >> key >> value;
    // The rfind at position 0 refuses leading blanks, which the stream extraction would skip, and
    // the last test refuses a third word. Several blanks between key and value still pass.
    const bool known = line.rfind(kAdaptiveKey, 0) == 0 && key == kAdaptiveKey &&
                       (value == "on" || value == "off") && !(words >> extra);
    // An empty line fails here too, since its key is empty.
    if (!known || seen)
      return bad("line " + std::to_string(number) + " is not a setting: " + line);
    seen = true;
    parsed.adaptive_recognition = value == "on";
  }
  return parsed;
}

platform::Result<std::optional<TrainerSettings>> LoadSettings(const std::string& path) {
  return recognition::LoadPrivateFile<TrainerSettings>(path, kLargestSettingsBytes,
                                                       ParseSettingsText);
}

TrainerSettings SettingsOrDefaults(const std::string& path) {
  const platform::Result<std::optional<TrainerSettings>> loaded = LoadSettings(path);
  // The first star reaches the optional (was there a file), the second the settings in it. A
  // missing file and an unreadable one look the same to the caller; LoadSettings tells them apart.
  return loaded.ok() && *loaded ? **loaded : TrainerSettings();
}

platform::Status SaveSettings(const std::string& path, const TrainerSettings& settings,
                              const platform::Files& files) {
  if (path.empty()) return platform::Status(platform::B_BAD_VALUE, "No file is named for the settings.");
  return recognition::WritePrivateFile(path, SettingsText(settings), files);
}

}  // namespace trainer

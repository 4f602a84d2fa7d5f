#include "trainer/trainer_settings.h"

#include <cstdlib>
#include <sstream>

#include "typing/recognition/private_file.h"

namespace trainer {
namespace {

constexpr const char* kAdaptiveKey = "adaptive_recognition";

}  // namespace

std::string SettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/clavito/settings";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/clavito/settings";
  return {};
}

std::string SettingsText(const TrainerSettings& settings) {
  return std::string(kAdaptiveKey) + (settings.adaptive_recognition ? " on\n" : " off\n");
}

platform::status_t ParseSettingsText(const std::string& text, TrainerSettings* settings,
                                     std::string* error) {
  const auto bad = [&](const std::string& why) {
    if (error) *error = why;
    return platform::B_BAD_DATA;
  };
  // A save writes every item, each on a whole line: anything less was cut short.
  if (text.empty()) return bad("the settings are empty");
  if (text.back() != '\n') return bad("the settings are cut short");
  TrainerSettings parsed;
  bool seen = false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string key, value, extra;
    words >> key >> value;
    const bool known = line.rfind(kAdaptiveKey, 0) == 0 && key == kAdaptiveKey &&
                       (value == "on" || value == "off") && !(words >> extra);
    if (!known || seen)
      return bad("line " + std::to_string(number) + " is not a setting: " + line);
    seen = true;
    parsed.adaptive_recognition = value == "on";
  }
  *settings = parsed;
  return platform::B_OK;
}

platform::status_t LoadSettings(const std::string& path, TrainerSettings* settings,
                                std::string* error) {
  *settings = TrainerSettings();
  const auto parse = [](const std::string& text) -> platform::Result<TrainerSettings> {
    TrainerSettings parsed;
    std::string why;
    const platform::status_t status = ParseSettingsText(text, &parsed, &why);
    if (status != platform::B_OK) return platform::Status(status, why);
    return parsed;
  };
  const platform::Result<std::optional<TrainerSettings>> loaded =
      recognition::LoadPrivateFile<TrainerSettings>(path, kLargestSettingsBytes, parse);
  if (!loaded.ok()) {
    if (error) *error = loaded.status().message();
    return loaded.status().code();
  }
  if (!*loaded) return platform::B_ENTRY_NOT_FOUND;
  *settings = **loaded;
  return platform::B_OK;
}

platform::status_t SaveSettings(const std::string& path, const TrainerSettings& settings,
                                std::string* error) {
  if (path.empty()) {
    if (error) *error = "There is no folder for the settings (neither XDG_CONFIG_HOME nor HOME is set).";
    return platform::B_BAD_VALUE;
  }
  const platform::Status written = recognition::WritePrivateFile(path, SettingsText(settings));
  if (!written.ok() && error) *error = written.message();
  return written.code();
}

}  // namespace trainer

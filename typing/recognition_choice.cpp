#include "typing/recognition_choice.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"

namespace typing {
namespace {

std::string LoginName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  const char* user = std::getenv("USER");
  return user != nullptr ? user : "";
}

}  // namespace

std::string CurrentProfilePath() {
  std::string path;
  if (recognition::ProfilePath(recognition::ProfileDirectory(), LoginName(), &path) !=
      platform::B_OK)
    return {};
  return path;
}

RecognitionChoice ChooseRecognition(const std::string& profile_path, const std::string& network) {
  RecognitionChoice choice;
  if (network.empty() || profile_path.empty()) return choice;
  recognition::RecognitionProfile profile;
  if (recognition::LoadProfile(profile_path, &profile) != platform::B_OK) return choice;
  if (profile.network != network) return choice;
  choice.adaptive = true;
  choice.profile = std::move(profile);
  return choice;
}

RecognitionChoice ChooseRecognitionForStoredNetwork(const std::string& profile_path) {
  std::string network;
  if (StoredNetworkIdentity(&network) != platform::B_OK) return {};
  return ChooseRecognition(profile_path, network);
}

}  // namespace typing

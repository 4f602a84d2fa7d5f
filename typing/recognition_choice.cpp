#include "typing/recognition_choice.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "typing/pending_learning.h"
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
  const platform::Result<std::string> path =
      recognition::ProfilePath(recognition::ProfileDirectory(), LoginName());
  return path.ok() ? *path : std::string();
}

RecognitionChoice ChooseRecognition(const std::string& profile_path, const StoredNetwork& network) {
  RecognitionChoice choice;
  const auto unusable = [&](std::string why) {
    choice.recogniser = Recogniser::kUnusable;
    choice.why = std::move(why);
    return choice;
  };
  platform::Result<std::optional<recognition::RecognitionProfile>> loaded =
      profile_path.empty() ? std::optional<recognition::RecognitionProfile>()
                           : recognition::LoadProfile(profile_path);
  if (!loaded.ok())
    return unusable("the recognition profile cannot be used: " + loaded.status().message());
  if (*loaded && !network.identity.empty() && (*loaded)->network == network.identity) {
    choice.recogniser = Recogniser::kAdaptive;
    choice.profile = std::move(**loaded);
    return choice;
  }
  // The plain rule sends the typing's kTimingCount values: a network learned on the adaptive
  // inputs would refuse every login as too short an input.
  if (network.input_count == recognition::kAdaptiveInputCount)
    return unusable("the stored network was learned for adaptive recognition, and no recognition "
                    "profile belongs to it");
  return choice;
}

void KeepStepUpOnlyForChoice(std::optional<recognition::StepUpSession>& step_up,
                             const RecognitionChoice& choice) {
  if (choice.recogniser != Recogniser::kAdaptive ||
      (step_up && step_up->profile().network != choice.profile.network))
    step_up.reset();
}

RecognitionChoice ChooseRecognitionForStoredNetwork(const std::string& profile_path) {
  // A network that cannot be found or read is none: no profile can belong to it.
  const platform::Result<std::optional<StoredNetwork>> network = ReadStoredNetwork();
  // A network stored by a learning the trainer gave up is the profile's again first; a
  // profile that cannot be saved is chosen as it is.
  if (network.ok() && *network) (void)FollowGivenUpLearning(profile_path, **network);
  return ChooseRecognition(profile_path,
                           network.ok() && *network ? **network : StoredNetwork());
}

}  // namespace typing

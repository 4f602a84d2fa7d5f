#include "typing/recognition_choice.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "typing/pending_learning.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"

namespace typing {
namespace {

// The effective user id decides whose profile is used; USER is read only when the password
// database gives no name.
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

RecognitionChoice ChooseRecognition(const std::string& profile_path,
                                    const std::vector<StoredNetwork>& stored) {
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
  const StoredNetwork* newest =
      !stored.empty() && stored.front().generation == 0 ? &stored.front() : nullptr;
  const bool newest_adaptive =
      newest != nullptr && newest->input_count == recognition::kAdaptiveInputCount;
  // A plain network learned after the profile's is the one the user chose last.
  const bool newest_is_the_profiles =
      *loaded && newest != nullptr &&
      std::find((*loaded)->networks.begin(), (*loaded)->networks.end(), newest->identity) !=
          (*loaded)->networks.end();
  if (*loaded && (newest_adaptive || newest_is_the_profiles)) {
    if (std::optional<std::vector<int32_t>> generations = GenerationsOf((*loaded)->networks, stored)) {
      choice.recogniser = Recogniser::kAdaptive;
      choice.profile = std::move(**loaded);
      choice.generations = std::move(*generations);
      return choice;
    }
  }
  // The plain rule sends the typing's kTimingCount values: a network learned on the adaptive
  // inputs would refuse every login as too short an input.
  if (newest_adaptive)
    return unusable(*loaded ? "a network of the recognition profile is no longer stored"
                            : "the stored network was learned for adaptive recognition, and no "
                              "recognition profile belongs to it");
  return choice;
}

void KeepStepUpOnlyForChoice(std::optional<recognition::StepUpSession>& step_up,
                             const std::vector<int32_t>& generations,
                             const RecognitionChoice& choice) {
  if (choice.recogniser != Recogniser::kAdaptive ||
      (step_up && (step_up->profile().networks != choice.profile.networks ||
                   generations != choice.generations)))
    step_up.reset();
}

RecognitionChoice ChooseRecognitionForStoredNetwork(const std::string& profile_path) {
  // Networks that cannot be found or read are none: no profile can belong to them.
  const platform::Result<std::vector<StoredNetwork>> stored = ReadStoredGenerations();
  const std::vector<StoredNetwork> none;
  const std::vector<StoredNetwork>& networks = stored.ok() ? *stored : none;
  // A network stored by a learning the trainer gave up is the profile's again first; a
  // profile that cannot be saved is chosen as it is.
  if (!networks.empty() && networks.front().generation == 0)
    (void)FollowGivenUpLearning(profile_path, networks.front());
  return ChooseRecognition(profile_path, networks);
}

}  // namespace typing

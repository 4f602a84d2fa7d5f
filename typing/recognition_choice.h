#pragma once
// Which recogniser decides a typing: the adaptive one when every network of the user's profile
// (its ensemble) is stored among the trainer's generations and the newest stored network
// (generation 0) is one of them or an adaptive one (an ensemble's learning given up part way
// leaves its first networks newer than the profile's), the plain one (the network's output above 0.9) when there
// is no such profile and the plain rule can judge the generation-0 network. A profile of other
// networks is never used: its figures did not normalise their learning inputs. Neither can
// judge when the profile is damaged, or when the generation-0 network was learned for the
// adaptive recogniser (kAdaptiveInputCount inputs) and no profile's networks are all stored (a
// network of the ensemble removed by hand or aged out of the store): the typing is not sent
// then, and the user is told how to repair it.
#include <string>
#include <vector>

#include <optional>

#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/step_up_session.h"
#include "typing/stored_network.h"

namespace typing {

// What trainer and editor show when no recogniser can judge a typing.
inline constexpr const char* kUnusableProfileText =
    "Your typing profile is damaged or does not belong to the stored network.\n"
    "Learn your typing again in Clavito, with \"Adaptive recognition\" ticked.";

enum class Recogniser {
  kPlain,     // the network's output above 0.9
  kAdaptive,  // the profile's score
  kUnusable,  // neither: kUnusableProfileText
};

struct RecognitionChoice {
  Recogniser recogniser = Recogniser::kPlain;
  recognition::RecognitionProfile profile;  // when kAdaptive
  std::vector<int32_t> generations;         // when kAdaptive: of each of profile.networks
  std::string why;                          // when kUnusable: what is wrong, for the log
};

// A request that was not made because no recogniser can judge the typing (kUnusable): the
// user is told kUnusableProfileText, the log `why`.
struct UnusableProfile {
  std::string why;
};

// The profile file of the user running this program ($XDG_DATA_HOME/clavito/<login>.profile);
// empty when there is no folder for it.
std::string CurrentProfilePath();

// The choice for the trainer's `stored` networks (ReadStoredGenerations, newest first; none:
// nothing stored) and the profile at `profile_path` (empty or missing: none; damaged or
// unreadable: kUnusable).
RecognitionChoice ChooseRecognition(const std::string& profile_path,
                                    const std::vector<StoredNetwork>& stored);

// A step-up login that asks for another typing goes on only while `choice` is still the
// adaptive recogniser of the networks, at the generations, it began with; otherwise it ends
// (is reset).
void KeepStepUpOnlyForChoice(std::optional<recognition::StepUpSession>& step_up,
                             const std::vector<int32_t>& generations,
                             const RecognitionChoice& choice);

// The same for the network stored now, once the profile has followed a network of a learning
// the trainer gave up (FollowGivenUpLearning, pending_learning.h).
RecognitionChoice ChooseRecognitionForStoredNetwork(const std::string& profile_path);

}  // namespace typing

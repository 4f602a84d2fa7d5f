#pragma once
// Which recogniser decides a typing: the adaptive one when the user's profile belongs to the
// network the server would answer with (the trainer's generation-0 network), the plain
// one (the network's output above 0.9) otherwise. A profile of another network is never used:
// its figures did not normalise that network's learning inputs.
#include <string>

#include "typing/recognition/adaptive_recogniser.h"

namespace typing {

struct RecognitionChoice {
  bool adaptive = false;
  recognition::RecognitionProfile profile;  // when adaptive
};

// The profile file of the user running this program ($XDG_DATA_HOME/clavito/<login>.profile);
// empty when there is no folder for it.
std::string CurrentProfilePath();

// The choice for a stored network of identity `network` (empty: none stored) and the profile
// at `profile_path` (missing, unreadable or damaged: none).
RecognitionChoice ChooseRecognition(const std::string& profile_path, const std::string& network);

// The same for the network stored now.
RecognitionChoice ChooseRecognitionForStoredNetwork(const std::string& profile_path);

}  // namespace typing

#pragma once
// The mark of the latest adaptive learning the trainer sent: the profile that learning will
// enrol (or, for a background relearn, the profile with the figures it learns with), saved as
// a private file beside the profile before the request is sent. A learning the trainer gives
// up (no acknowledgement, "Cancel", its time bound) may still be run by a server that was only
// stalled, and the server then stores its network though nobody enrols a profile for it; the
// profile names the old network by content and no login could be judged. Only the trainer has
// networks learned for its signature, and every one of its adaptive learnings first replaces
// this mark, so a stored adaptive network that the profile does not name, and that is not the
// one stored when the mark was saved, was learned by a learning given up: the profile follows
// it, becoming the mark's profile tied to that network.
//
// An enrolment or relearn learns the ensemble's networks one after another: the mark is saved
// again before each, with the networks of the ensemble stored already. A late network is then
// followed as the last of an ensemble of those networks and itself (fewer than
// recognition::kEnsembleNetworks when the learning given up was not the last one).
//
// The file is a profile file (profile_text.h) whose first "network" line names the newest
// network already accounted for: the one stored when the learning was sent (kNoNetworkBefore
// when none was), then the newest one the profile was enrolled or followed with; the further
// "network" lines name the networks of the ensemble learned before it. So a profile the user
// removed after an answered learning is not brought back, and a second late network (two
// learnings given up) is followed too.
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/stored_network.h"

namespace typing {

// What the mark's "network" line says when no network was stored at the send.
inline constexpr const char* kNoNetworkBefore = "none";

// The mark's file: the profile's path with ".pending" added.
std::string PendingLearningPath(const std::string& profile_path);

// Saves the mark of a learning about to be sent: `planned` (its networks ignored), the network
// stored now, and `learned`, the networks of its ensemble stored already (at most
// recognition::kEnsembleNetworks - 1).
platform::Status SavePendingLearning(const std::string& profile_path,
                                     recognition::RecognitionProfile planned,
                                     const std::vector<std::string>& learned = {});

// The learning's networks are the profile's now (its answers enrolled them, or the profile
// followed them): the mark names the newest, as `profile` does.
platform::Status SettlePendingLearning(const std::string& profile_path,
                                       const recognition::RecognitionProfile& profile);

// When the stored network `stored` is the network of a learning given up (see above), saves
// the mark's profile tied to it as the profile. True when the profile was saved; false when
// nothing was to be done (no mark, the profile belongs to the network already, the network was
// there before the mark, it is no adaptive network, or the profile is damaged: damage is left
// for the user to see); an error when the profile could not be saved.
platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path,
                                             const StoredNetwork& stored);
// The same for the network stored now.
platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path);

}  // namespace typing

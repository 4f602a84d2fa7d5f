/*
 * Keeps a marker profile beside the real one, so that a network stored by an abandoned learning
 * can still be adopted. SavePendingLearning writes the marker before a request goes out, and
 * SettlePendingLearning cuts it down to the newest network once that is accounted for. Both
 * FollowGivenUpLearning overloads load the marker and leave the decision to Follow, which saves
 * the profile first and settles the marker after it.
 */
#include "typing/pending_learning.h"

#include <algorithm>
#include <optional>

#include "typing/recognition/profile_file.h"

namespace typing {
namespace {

using MaybeProfile = std::optional<recognition::RecognitionProfile>;

// The mark, when there is one that can be read: a mark that cannot be read marks nothing.
MaybeProfile LoadMark(const std::string& profile_path) {
  if (profile_path.empty()) return std::nullopt;
  platform::Result<MaybeProfile> mark = recognition::LoadProfile(PendingLearningPath(profile_path));
  return mark.ok() ? std::move(*mark) : std::nullopt;
}

bool Names(const recognition::RecognitionProfile& profile, const std::string& network) {
  return std::find(profile.networks.begin(), profile.networks.end(), network) !=
         profile.networks.end();
}

// With a mark naming A, B and a stored network C, the saved profile names B, C and the mark is
// settled to C. The next call then finds C at the front of the mark and returns false.
platform::Result<bool> Follow(const std::string& profile_path, MaybeProfile mark,
                              const StoredNetwork& stored) {
  if (!mark || stored.identity.empty() || mark->networks.front() == stored.identity ||
      stored.input_count != recognition::kAdaptiveInputCount)
    return false;
  const platform::Result<MaybeProfile> profile = recognition::LoadProfile(profile_path);
  // A missing profile passes this test and is created below; one that cannot be loaded stops here
  // and is not overwritten.
  if (!profile.ok() || (*profile && Names(**profile, stored.identity))) return false;
  recognition::RecognitionProfile followed = std::move(*mark);
  // The ensemble's networks learned before the one given up, and the late one.
  followed.networks.erase(followed.networks.begin());
  if (!Names(followed, stored.identity)) followed.networks.push_back(stored.identity);
  // If this save fails, the mark is still unsettled, so a later call can try again.
  if (const platform::Status saved = recognition::SaveProfile(profile_path, followed); !saved.ok())
    return saved;
  // Followed once: a profile removed from now on stays removed.
  (void)SettlePendingLearning(profile_path, followed);
  return true;
}

}  // namespace

std::string PendingLearningPath(const std::string& profile_path) {
  return profile_path + ".pending";
}

platform::Status SavePendingLearning(const std::string& profile_path,
                                     recognition::RecognitionProfile planned,
                                     const std::vector<std::string>& learned) {
  const platform::Result<std::optional<StoredNetwork>> stored = ReadStoredNetwork();
  // The baseline must come first, because Follow compares the front entry with the stored network
  // and then drops it. A failed read counts as no network.
  planned.networks = {stored.ok() && *stored ? (*stored)->identity : kNoNetworkBefore};
  planned.networks.insert(planned.networks.end(), learned.begin(), learned.end());
  return recognition::SaveProfile(PendingLearningPath(profile_path), planned);
}

platform::Status SettlePendingLearning(const std::string& profile_path,
                                       const recognition::RecognitionProfile& profile) {
  // Calling back() on an empty vector is undefined, so a profile without networks is refused.
  if (profile.networks.empty()) return platform::Status(platform::B_BAD_VALUE);
  recognition::RecognitionProfile mark = profile;
  mark.networks = {profile.networks.back()};
  return recognition::SaveProfile(PendingLearningPath(profile_path), mark);
}

platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path,
                                             const StoredNetwork& stored) {
  return Follow(profile_path, LoadMark(profile_path), stored);
}

platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path) {
  MaybeProfile mark = LoadMark(profile_path);
  // Without a mark there is nothing to follow, so the stored network is not even read.
  if (!mark) return false;
  const platform::Result<std::optional<StoredNetwork>> stored = ReadStoredNetwork();
  if (!stored.ok() || !*stored) return false;
  return Follow(profile_path, std::move(mark), **stored);
}

}  // namespace typing

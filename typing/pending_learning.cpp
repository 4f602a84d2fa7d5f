#include "typing/pending_learning.h"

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

platform::Result<bool> Follow(const std::string& profile_path, MaybeProfile mark,
                              const StoredNetwork& stored) {
  if (!mark || stored.identity.empty() || mark->network == stored.identity ||
      stored.input_count != recognition::kAdaptiveInputCount)
    return false;
  const platform::Result<MaybeProfile> profile = recognition::LoadProfile(profile_path);
  if (!profile.ok() || (*profile && (*profile)->network == stored.identity)) return false;
  recognition::RecognitionProfile followed = std::move(*mark);
  followed.network = stored.identity;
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
                                     recognition::RecognitionProfile planned) {
  const platform::Result<std::optional<StoredNetwork>> stored = ReadStoredNetwork();
  planned.network = stored.ok() && *stored ? (*stored)->identity : kNoNetworkBefore;
  return recognition::SaveProfile(PendingLearningPath(profile_path), planned);
}

platform::Status SettlePendingLearning(const std::string& profile_path,
                                       const recognition::RecognitionProfile& profile) {
  return recognition::SaveProfile(PendingLearningPath(profile_path), profile);
}

platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path,
                                             const StoredNetwork& stored) {
  return Follow(profile_path, LoadMark(profile_path), stored);
}

platform::Result<bool> FollowGivenUpLearning(const std::string& profile_path) {
  MaybeProfile mark = LoadMark(profile_path);
  if (!mark) return false;
  const platform::Result<std::optional<StoredNetwork>> stored = ReadStoredNetwork();
  if (!stored.ok() || !*stored) return false;
  return Follow(profile_path, std::move(mark), **stored);
}

}  // namespace typing

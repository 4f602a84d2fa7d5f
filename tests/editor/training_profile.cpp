/*
 * Enrols the training book under the stored network's identity, using figures prepared from that
 * same book, and saves the result; the first step that fails returns its status and skips the
 * rest.
 */
#include "training_profile.h"

#include "synthetic_typist.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"

namespace editor_test {

platform::Result<recognition::RecognitionProfile> SaveTrainingProfile(
    const std::string& path, std::optional<double> threshold) {
  const platform::Result<std::string> network = typing::StoredNetworkIdentity();
  if (!network.ok()) return network.status();
  const platform::Result<recognition::AdaptiveLearning> learning =
      recognition::PrepareLearning(TrainingBook());
  if (!learning.ok()) return learning.status();
  recognition::RecognitionProfile profile =
      recognition::EnrolProfile(TrainingBook(), learning->figures, {*network});
  // Tests presence, not value, so a given 0.0 also applies; set before saving so that file and
  // returned profile agree.
  if (threshold) profile.threshold = *threshold;
  const platform::Status saved = recognition::SaveProfile(path, profile);
  if (!saved.ok()) return saved;
  return profile;
}

}  // namespace editor_test

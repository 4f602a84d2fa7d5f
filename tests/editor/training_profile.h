#pragma once
// The adaptive profile of the synthetic typist's TrainingBook(), enrolled for the network
// stored now and saved at `path`, with `threshold` (none: the enrolment's own).
#include <optional>
#include <string>

#include "platform/core/result.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace editor_test {

platform::Result<recognition::RecognitionProfile> SaveTrainingProfile(
    const std::string& path, std::optional<double> threshold = std::nullopt);

}  // namespace editor_test

#pragma once
// A whole, valid recognition profile for the tests of profile files and of the recogniser
// choice: four user rows a little apart, their impostor twins (one gap rolled over), the
// figures of the user rows and the threshold of their spread.
#include <cstdint>
#include <string>

#include "tests/platform/result_testing.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/typing_figures.h"

namespace sample_profile {

inline constexpr const char* kNetwork = "1734858000 fnv1a64:0123456789abcdef";

inline recognition::RecognitionProfile SampleProfile(int32_t first_value = 80000,
                                                     std::string network = kNetwork) {
  recognition::RecognitionProfile profile;
  for (int r = 0; r < 4; ++r) {
    recognition::TypingRow row;
    for (int k = 0; k < recognition::kTimingCount; ++k) row[k] = first_value + 1000 * r - 37 * k;
    profile.book.user_rows.push_back(row);
    row[3] = -12000;
    profile.book.impostor_rows.push_back(row);
  }
  EXPECT_OK_AND_ASSIGN(profile.figures, recognition::ComputeFigures(profile.book.user_rows));
  profile.threshold = recognition::AcceptanceThreshold(profile.figures);
  profile.networks = {std::move(network)};
  return profile;
}

}  // namespace sample_profile

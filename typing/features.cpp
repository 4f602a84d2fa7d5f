/*
 * Turns press and release times into a flat row of holds and gaps.
 */
#include "typing/features.h"

namespace typing {

std::vector<int32_t> ComputeFeatures(const KeyCapture& capture) {
  const auto& press = capture.store_press_key;
  const auto& release = capture.store_release_key;
  std::vector<int32_t> features;
  features.reserve(2 * size_t(kCaptureSize));
  features.push_back(TimeDifference(release[0], press[0]));
  // A zero press ends the word. Presses 100, 150 and releases 180, 230 give 80, 80, -30:
  // overlapping keys make the gap negative.
  for (size_t k = 1; k < press.size() && press[k] != 0; ++k) {
    features.push_back(TimeDifference(release[k], press[k]));
    features.push_back(TimeDifference(press[k], release[k - 1]));
  }
  return features;
}

}  // namespace typing

/*
 * Rebuilds absolute press and release times by adding up holds and gaps, so features needs at
 * least its first value.
 */
#include "typed_word.h"

#include "typing/practice_words.h"

namespace editor_test {

typing::KeyCapture CaptureOf(std::span<const int32_t> features) {
  constexpr int32_t kLetterKey = 40;  // any key the capture times
  typing::KeyCapture capture;
  int64_t press = 5'000'000;
  int64_t release = press + features[0];
  typing::RecordPress(capture, kLetterKey, press);
  typing::RecordRelease(capture, kLetterKey, release);
  // A later key needs both its values: 17 features give nine keys, and a shorter span gives fewer.
  for (size_t k = 1; k < size_t(typing::kWordPresses) && 2 * k < features.size(); ++k) {
    press = release + features[2 * k];
    release = press + features[2 * k - 1];
    typing::RecordPress(capture, kLetterKey, press);
    typing::RecordRelease(capture, kLetterKey, release);
  }
  return capture;
}

}  // namespace editor_test

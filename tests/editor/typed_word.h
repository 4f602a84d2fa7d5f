#pragma once
// The key capture of a word whose features (typing::ComputeFeatures) are given: what the
// login view hands the login attempt after the word was typed with those times.
#include <cstdint>
#include <span>

#include "typing/key_capture.h"

namespace editor_test {

// Nine presses and nine releases (microseconds) from an arbitrary start: key 0 held
// features[0], then for each later key the gap features[2k] and the hold features[2k-1].
typing::KeyCapture CaptureOf(std::span<const int32_t> features);

}  // namespace editor_test

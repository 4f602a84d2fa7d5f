#pragma once
// Drives a capture as the key filters would: a press or release of a key at a time.
#include <cstdint>

#include "typing/key_capture.h"

namespace typing::test {

// Raw code of an ordinary letter key (any code the capture does not treat specially).
inline constexpr int32_t kLetter = 40;

// Types `count` letters (one ordinary key code for all: consecutive codes would reach the
// editing keys): each pressed at start + i * pitch and released `hold` later.
inline void TypeLetters(KeyCapture& capture, int count, int64_t start, int64_t pitch = 150000,
                        int64_t hold = 80000) {
  for (int i = 0; i < count; ++i) {
    RecordPress(capture, kLetter, start + i * pitch);
    RecordRelease(capture, kLetter, start + i * pitch + hold);
  }
}

}  // namespace typing::test

/*
 * Turns timing messages into two lists of key times and checks that they can be measured.
 * RecordKeyEvent unpacks a message for RecordPress or RecordRelease, which append to separate
 * arrays with a and b as write indexes. HasKeyTimes later pairs entries of equal index, whatever
 * keys they came from.
 */
#include "typing/key_capture.h"

#include <algorithm>

#include "typing/window_codes.h"

namespace typing {
namespace {

// Keys whose press restarts the capture.
bool ResetsOnPress(int32_t key) {
  switch (key) {
    case KEY_BACKSPACE: case KEY_HOME: case KEY_PAGE_UP: case KEY_DELETE: case KEY_END:
    case KEY_PAGE_DOWN: case KEY_UP: case KEY_LEFT: case KEY_DOWN: case KEY_RIGHT:
      return true;
    default:
      return false;
  }
}

// Keys whose release is not timed.
bool IgnoredOnRelease(int32_t key) {
  return key == KEY_ENTER || key == KEY_LEFT || key == KEY_BACKSPACE || key == KEY_DELETE;
}

// Going through unsigned types keeps just the low 32 bits: 4294967301 (2^32 + 5) is stored as 5.
int32_t LowBits(int64_t when) { return int32_t(uint32_t(uint64_t(when))); }

}  // namespace

void KeyCapture::Empty() {
  store_press_key.fill(0);
  store_release_key.fill(0);
  a = 0;
  b = 0;
}

KeyEffect RecordPress(KeyCapture& capture, int32_t key, int64_t when) {
  capture.just_key_down = key;
  if (key == KEY_ENTER) return KeyEffect::kIgnored;
  if (ResetsOnPress(key)) {
    capture.Empty();
    return KeyEffect::kReset;
  }
  // Overwritten by each timed press, even one dropped below, so it holds the latest full 64-bit
  // time; Empty leaves it alone.
  capture.press_time_first_key = when;
  if (capture.a >= kCaptureSize) return KeyEffect::kDropped;
  capture.store_press_key[size_t(capture.a++)] = LowBits(when);
  return KeyEffect::kRecorded;
}

KeyEffect RecordRelease(KeyCapture& capture, int32_t key, int64_t when) {
  capture.just_key_up = key;
  if (IgnoredOnRelease(key)) return KeyEffect::kIgnored;
  capture.release_time_first_key = when;
  if (capture.b >= kCaptureSize) return KeyEffect::kDropped;
  capture.store_release_key[size_t(capture.b++)] = LowBits(when);
  return KeyEffect::kRecorded;
}

KeyEffect RecordKeyEvent(KeyCapture& capture, const platform::Message& timing) {
  if (timing.what != typing::MSG_KEY_PRESSED && timing.what != typing::MSG_KEY_RELEASED)
    return KeyEffect::kIgnored;
  int32_t key = 0;
  int64_t when = 0;
  timing.FindInt32("key", &key);
  timing.FindInt64("quand", &when);
  return timing.what == typing::MSG_KEY_PRESSED ? RecordPress(capture, key, when)
                                                  : RecordRelease(capture, key, when);
}

bool HasKeyTimes(const KeyCapture& capture) {
  // The counts are public fields, so they are clamped here to keep the loops inside the arrays.
  const int32_t presses = std::min(capture.a, kCaptureSize);
  const int32_t releases = std::min(capture.b, kCaptureSize);
  for (int32_t i = 0; i < presses; ++i)
    if (capture.store_press_key[size_t(i)] == 0) return false;
  for (int32_t i = 0; i < releases; ++i)
    if (capture.store_release_key[size_t(i)] == 0) return false;
  // A key still held down has a press but no release yet, so only complete pairs are compared.
  for (int32_t i = 0; i < std::min(presses, releases); ++i)
    if (TimeDifference(capture.store_release_key[size_t(i)], capture.store_press_key[size_t(i)]) < 0)
      return false;
  return true;
}

int32_t TimeDifference(int32_t later, int32_t earlier) {
  // Unsigned subtraction wraps where signed subtraction would overflow: later -2147483648 and
  // earlier 2147483647 give 1.
  return int32_t(uint32_t(later) - uint32_t(earlier));
}

}  // namespace typing

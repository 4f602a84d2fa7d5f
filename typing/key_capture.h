#pragma once
// The key times of the practice word being typed: press times and release times in two
// independent sequences, each as the low 32 bits of the event's microsecond time. A zero
// entry means "empty". Editing and navigation keys restart the capture.
#include <array>
#include <cstdint>

#include "platform/core/message.h"

namespace typing {

// How many presses and how many releases one capture holds.
inline constexpr int32_t kCaptureSize = 100;

// Raw key codes that mean something to the capture.
inline constexpr int32_t KEY_BACKSPACE = 30;
inline constexpr int32_t KEY_HOME = 32;
inline constexpr int32_t KEY_PAGE_UP = 33;
inline constexpr int32_t KEY_DELETE = 52;
inline constexpr int32_t KEY_END = 53;
inline constexpr int32_t KEY_PAGE_DOWN = 54;
inline constexpr int32_t KEY_ENTER = 71;
inline constexpr int32_t KEY_UP = 87;
inline constexpr int32_t KEY_LEFT = 97;
inline constexpr int32_t KEY_DOWN = 98;
inline constexpr int32_t KEY_RIGHT = 99;

struct KeyCapture {
  std::array<int32_t, kCaptureSize> store_press_key{};
  std::array<int32_t, kCaptureSize> store_release_key{};
  int32_t a = 0;  // presses stored; the next press goes to index a
  int32_t b = 0;  // releases stored; the next release goes to index b
  int32_t just_key_down = 0;
  int32_t just_key_up = 0;
  int64_t press_time_first_key = 0;
  int64_t release_time_first_key = 0;

  // Zeroes both arrays and both counts.
  void Empty();
};

// What one timing message did to the capture.
enum class KeyEffect {
  kRecorded,  // a press or release time was stored
  kIgnored,   // a key that is not timed (Enter; some releases)
  kReset,     // an editing key: the capture was emptied, the word field must be emptied too
  kDropped,   // the capture is full: the time was not stored
};

// Pure rules of the capture, by raw key code and event time (microseconds).
KeyEffect RecordPress(KeyCapture& capture, int32_t key, int64_t when);
KeyEffect RecordRelease(KeyCapture& capture, int32_t key, int64_t when);

// Applies one timing message: 'kAPP' (a key went down) or 'kREL' (a key came up), with
// "key" (int32) and "quand" (int64). Any other code is ignored.
KeyEffect RecordKeyEvent(KeyCapture& capture, const platform::Message& timing);

// The capture's key times can be measured: no press or release stored is 0 (keyboards that
// stamp their events 0, as virtual keyboards under Wayland do, give no times) and no key is
// released before its own press (by TimeDifference, so right across a wrap). Equal stamps
// are a fast typist's and are kept. A typing without key times is refused, with
// kNoKeyTimesText, before anything of it is stored or sent.
bool HasKeyTimes(const KeyCapture& capture);
inline constexpr const char* kNoKeyTimesText =
    "This keyboard gives no key times, so the typing cannot be measured: nothing of it was "
    "kept. Type the word on a keyboard that gives them (an on-screen or virtual keyboard "
    "does not).";

// The 32-bit two's-complement difference later - earlier of two stored times: right across
// a wrap of the low 32 bits.
int32_t TimeDifference(int32_t later, int32_t earlier);

}  // namespace typing

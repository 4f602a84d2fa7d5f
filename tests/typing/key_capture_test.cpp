#include "typing/key_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/protocol.h"
#include "typing_keys.h"
#include "typing/window_codes.h"

namespace typing {
namespace {

using test::kLetter;
using test::TypeLetters;

TEST(KeyCapture, NineLettersGiveNinePressesAndReleasesAndEnterAddsNothing) {
  KeyCapture capture;
  TypeLetters(capture, 9, 1'000'000);
  EXPECT_EQ(RecordPress(capture, KEY_ENTER, 3'000'000), KeyEffect::kIgnored);
  EXPECT_EQ(RecordRelease(capture, KEY_ENTER, 3'050'000), KeyEffect::kIgnored);
  EXPECT_EQ(capture.a, 9);
  EXPECT_EQ(capture.b, 9);
  // Index 9 is the slot a tenth event would have taken; it must still be zero after Enter.
  EXPECT_EQ(capture.store_press_key[9], 0);
  EXPECT_EQ(capture.store_release_key[9], 0);
}

// Each editing or navigation key restarts the capture on its press; some of them have their
// release timed, some not.
struct ResetKey {
  int32_t key;
  // Whether the key's own release is stored after its press has emptied the capture.
  bool releaseRecorded;
};

class ResetKeyTest : public testing::TestWithParam<ResetKey> {};

TEST_P(ResetKeyTest, PressEmptiesTheCaptureAndReleaseFollowsTheTable) {
  KeyCapture capture;
  TypeLetters(capture, 3, 1'000'000);
  EXPECT_EQ(RecordPress(capture, GetParam().key, 2'000'000), KeyEffect::kReset);
  EXPECT_EQ(capture.a, 0);
  EXPECT_EQ(capture.b, 0);
  EXPECT_EQ(capture.store_press_key[0], 0);
  // Index 2 held the last letter's release, so the arrays are cleared to their end and not just at
  // the front.
  EXPECT_EQ(capture.store_release_key[2], 0);
  // The press has already emptied the capture, so a release that is timed lands in slot 0.
  RecordRelease(capture, GetParam().key, 2'060'000);
  EXPECT_EQ(capture.b, GetParam().releaseRecorded ? 1 : 0);
  if (GetParam().releaseRecorded) {
    EXPECT_EQ(capture.store_release_key[0], 2'060'000);
  }
}

// Backspace, Delete and Left leave no release behind; the other keys do. Left and Right differ, so
// the arrow keys cannot be treated as one group.
INSTANTIATE_TEST_SUITE_P(
    Keys, ResetKeyTest,
    testing::Values(ResetKey{KEY_BACKSPACE, false}, ResetKey{KEY_HOME, true},
                    ResetKey{KEY_PAGE_UP, true}, ResetKey{KEY_DELETE, false},
                    ResetKey{KEY_END, true}, ResetKey{KEY_PAGE_DOWN, true},
                    ResetKey{KEY_UP, true}, ResetKey{KEY_LEFT, false},
                    ResetKey{KEY_DOWN, true}, ResetKey{KEY_RIGHT, true}),
    [](const auto& info) { return "Key" + std::to_string(info.param.key); });

TEST(KeyCapture, HomeBeforeTheWordShiftsItsReleasesByOne) {
  KeyCapture capture;
  RecordPress(capture, KEY_HOME, 500'000);
  RecordRelease(capture, KEY_HOME, 560'000);
  TypeLetters(capture, 9, 1'000'000);
  EXPECT_EQ(capture.a, 9);
  EXPECT_EQ(capture.b, 10);
  // Home's press clears the presses but its release is kept, so the first letter's release at
  // 1'080'000 moves to slot 1. Pairing by index then sets that letter's press at 1'000'000 against
  // Home's release at 560'000, a difference of −440'000.
  EXPECT_EQ(capture.store_release_key[0], 560'000);
  EXPECT_EQ(capture.store_release_key[1], 1'080'000);
}

TEST(KeyCapture, AHeldKeyGivesOnePressPerRepeatAndOneRelease) {
  KeyCapture capture;
  // Auto-repeat sends further presses 33 ms apart with no release between them, so the two arrays
  // grow by different amounts.
  for (int repeat = 0; repeat < 4; ++repeat) RecordPress(capture, kLetter, 1'000'000 + repeat * 33'000);
  RecordRelease(capture, kLetter, 1'200'000);
  EXPECT_EQ(capture.a, 4);
  EXPECT_EQ(capture.b, 1);
}

TEST(KeyCapture, PressesAndReleasesBeyondTheHundredthAreDropped) {
  KeyCapture capture;
  TypeLetters(capture, kCaptureSize, 1'000'000, 1000, 500);
  // Kept to show that a dropped press does not overwrite the last slot.
  const int32_t lastPress = capture.store_press_key.back();
  EXPECT_EQ(RecordPress(capture, kLetter, 9'000'000), KeyEffect::kDropped);
  EXPECT_EQ(RecordRelease(capture, kLetter, 9'000'500), KeyEffect::kDropped);
  EXPECT_EQ(capture.a, kCaptureSize);
  EXPECT_EQ(capture.b, kCaptureSize);
  EXPECT_EQ(capture.store_press_key.back(), lastPress);
}

TEST(KeyCapture, TimesAreTheLowBitsAndDifferencesHoldAcrossTheirWrap) {
  KeyCapture capture;
  // The low 32 bits are 2^32 − 40'000, which reads as −40'000 when signed; 90'000 later they have
  // wrapped to 50'000, and the difference is still 90'000.
  const int64_t beforeWrap = (int64_t(7) << 32) - 40'000;  // 40 ms before the low bits wrap
  RecordPress(capture, kLetter, beforeWrap);
  RecordRelease(capture, kLetter, beforeWrap + 90'000);
  EXPECT_EQ(capture.store_press_key[0], -40'000);
  EXPECT_EQ(capture.store_release_key[0], 50'000);
  EXPECT_EQ(TimeDifference(capture.store_release_key[0], capture.store_press_key[0]), 90'000);
  // Five steps lead from INT32_MAX − 4 to INT32_MIN and five more to INT32_MIN + 5. Plain signed
  // subtraction would overflow here.
  EXPECT_EQ(TimeDifference(INT32_MIN + 5, INT32_MAX - 4), 10);
}

TEST(KeyCapture, TimingMessagesFollowTheirCodeAndOtherCodesAreIgnored) {
  KeyCapture capture;
  platform::Message press(typing::MSG_KEY_PRESSED);
  press.AddInt32("key", kLetter);
  press.AddInt64("quand", 1'000'000);
  platform::Message release(typing::MSG_KEY_RELEASED);
  release.AddInt32("key", kLetter);
  release.AddInt64("quand", 1'070'000);
  // It carries the same fields as the two timing messages, so only its code can cause it to be
  // ignored.
  platform::Message other(typing::MSG_ADD_PATTERN);
  other.AddInt32("key", kLetter);
  other.AddInt64("quand", 1'090'000);
  EXPECT_EQ(RecordKeyEvent(capture, press), KeyEffect::kRecorded);
  EXPECT_EQ(RecordKeyEvent(capture, release), KeyEffect::kRecorded);
  EXPECT_EQ(RecordKeyEvent(capture, other), KeyEffect::kIgnored);
  EXPECT_EQ(capture.a, 1);
  EXPECT_EQ(capture.b, 1);
  EXPECT_EQ(capture.just_key_up, kLetter);
  EXPECT_EQ(capture.release_time_first_key, 1'070'000);
}

// Whether a typing's key times can be measured, as the capture stores them (the low 32 bits
// of each event's microsecond time): one event of a nine-key typing changed per case.
struct KeyTimes {
  const char* name;
  int64_t start;       // the first press; each key pressed 150 ms after the one before
  int key;             // the key whose event is changed (-1: none)
  bool release;        // its release rather than its press
  int64_t when;        // the changed event's time
  bool usable;
};

class KeyTimesTest : public testing::TestWithParam<KeyTimes> {};

TEST_P(KeyTimesTest, AKeyStampedZeroOrReleasedBeforeItsPressGivesNoKeyTimes) {
  const KeyTimes& c = GetParam();
  KeyCapture capture;
  for (int i = 0; i < 9; ++i) {
    const int64_t pressed = c.start + i * 150'000;
    const bool changed = i == c.key;
    RecordPress(capture, kLetter, changed && !c.release ? c.when : pressed);
    RecordRelease(capture, kLetter, changed && c.release ? c.when : pressed + 80'000);
  }
  ASSERT_EQ(capture.a, 9);
  EXPECT_EQ(HasKeyTimes(capture), c.usable);
}

constexpr int64_t kWrap = int64_t(1) << 32;

INSTANTIATE_TEST_SUITE_P(
    Typings, KeyTimesTest,
    testing::Values(
        KeyTimes{"AnOrdinaryTyping", 1'000'000, -1, false, 0, true},
        KeyTimes{"APressStampedZero", 1'000'000, 3, false, 0, false},
        KeyTimes{"AReleaseStampedZero", 1'000'000, 8, true, 0, false},
        KeyTimes{"TheFirstPressStampedZero", 1'000'000, 0, false, 0, false},
        // 0 as the capture keeps it: a stamp whose low 32 bits are all zero.
        KeyTimes{"AStampOfZeroInItsLow32Bits", kWrap - 500'000, 4, false, kWrap, false},
        KeyTimes{"AKeyReleasedBeforeItsPress", 1'000'000, 5, true, 1'000'000 + 5 * 150'000 - 1, false},
        // A fast typist's release and press in the same microsecond.
        KeyTimes{"AReleaseAtTheTimeOfItsPress", 1'000'000, 2, true, 1'000'000 + 2 * 150'000, true},
        // The typing crosses the wrap of the low 32 bits: times go on, measured right.
        KeyTimes{"ATypingAcrossTheWrap", kWrap - 700'000, -1, false, 0, true},
        // Key 6 pressed just after the wrap and released just before it.
        KeyTimes{"ReleasedBeforeItsPressAcrossTheWrap", kWrap - 749'000, 5, true, kWrap - 1'000,
                 false}),
    [](const testing::TestParamInfo<KeyTimes>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace typing

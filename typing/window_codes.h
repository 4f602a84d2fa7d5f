#pragma once
// The message codes inside the trainer and the login window: the key timings, the controls'
// commands, the window's steps and status line, and the progress window. They never leave
// the program that posts them.
#include <cstdint>

#include "platform/core/type_codes.h"

namespace typing {

using platform::FourCC;

inline constexpr uint32_t MSG_KEY_PRESSED = FourCC("kAPP");
inline constexpr uint32_t MSG_KEY_RELEASED = FourCC("kREL");
inline constexpr uint32_t MSG_ADD_PATTERN = FourCC("kVAP");
inline constexpr uint32_t MSG_LAUNCH_PROCESS = FourCC("kLPR");
inline constexpr uint32_t MSG_CLEAR_PATTERN = FourCC("kCLE");
inline constexpr uint32_t MSG_TEST_PHASE = FourCC("kTHO");
inline constexpr uint32_t MSG_IMPOSTOR_TOGGLED = FourCC("kNTT");
inline constexpr uint32_t MSG_IMPOSTOR_STEPS = FourCC("kNOT");
inline constexpr uint32_t MSG_STATUS_BAR = FourCC("kBAR");
inline constexpr uint32_t MSG_SET_STEPS = FourCC("kSTP");
inline constexpr uint32_t MSG_PROGRESS_TEXT = FourCC("kTXT");

}  // namespace typing

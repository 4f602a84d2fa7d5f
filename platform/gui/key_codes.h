#pragma once
// Raw key codes of key messages, by the role of the key:
//
//   Enter / Return (also keypad Enter)  71     Delete     52
//   Backspace                           30     End        53
//   Home                                32     Page Down  54
//   Page Up                             33     Up         87
//   Left                                97     Down       98
//   Right                               99
//
// Every other key gets a code of its own, distinct from these and from each other:
//   a key that types a character (Qt key below 0x01000000): 0x10000 + its Qt key code
//     (letters by their capital: 'a' and 'A' are one key);
//   any other named key (Escape, Tab, F1, Shift, ...): its Qt key code (0x01000000 and up);
//   a key Qt does not know: 0x03000000 + the window system's scan code.
#include <cstdint>

namespace platform::gui {

inline constexpr int32_t B_ENTER_KEY_CODE = 71;
inline constexpr int32_t B_BACKSPACE_KEY_CODE = 30;
inline constexpr int32_t B_HOME_KEY_CODE = 32;
inline constexpr int32_t B_PAGE_UP_KEY_CODE = 33;
inline constexpr int32_t B_DELETE_KEY_CODE = 52;
inline constexpr int32_t B_END_KEY_CODE = 53;
inline constexpr int32_t B_PAGE_DOWN_KEY_CODE = 54;
inline constexpr int32_t B_UP_ARROW_KEY_CODE = 87;
inline constexpr int32_t B_LEFT_ARROW_KEY_CODE = 97;
inline constexpr int32_t B_DOWN_ARROW_KEY_CODE = 98;
inline constexpr int32_t B_RIGHT_ARROW_KEY_CODE = 99;

// "modifiers" of key messages.
inline constexpr int32_t B_SHIFT_KEY = 0x01;
inline constexpr int32_t B_COMMAND_KEY = 0x02;  // Ctrl
inline constexpr int32_t B_OPTION_KEY = 0x04;   // Alt
inline constexpr int32_t B_META_KEY = 0x08;     // the system key

// The raw code of a Qt key (Qt::Key) with the window system's scan code.
int32_t RawKeyCode(int qtKey, uint32_t nativeScanCode = 0);
// Key message modifiers of Qt keyboard modifiers (Qt::KeyboardModifiers as int).
int32_t KeyModifiers(int qtModifiers);

}  // namespace platform::gui

#pragma once
// Type codes of message fields and file attributes: four characters packed big-endian.
#include <cstdint>

namespace platform {

using type_code = uint32_t;

// Packs a four-character code the way multi-character literals do ('LONG').
constexpr uint32_t FourCC(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
         (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

inline constexpr type_code B_INT32_TYPE = FourCC("LONG");
inline constexpr type_code B_INT64_TYPE = FourCC("LLNG");
inline constexpr type_code B_DOUBLE_TYPE = FourCC("DBLE");
inline constexpr type_code B_FLOAT_TYPE = FourCC("FLOT");
inline constexpr type_code B_STRING_TYPE = FourCC("CSTR");
inline constexpr type_code B_BOOL_TYPE = FourCC("BOOL");
inline constexpr type_code B_RECT_TYPE = FourCC("RECT");
inline constexpr type_code B_REF_TYPE = FourCC("RREF");
inline constexpr type_code B_RAW_TYPE = FourCC("RAWT");
inline constexpr type_code B_ANY_TYPE = FourCC("ANYT");

// Message codes the platform itself sends or understands.
inline constexpr uint32_t B_QUIT_REQUESTED = FourCC("_QRQ");
inline constexpr uint32_t B_ABOUT_REQUESTED = FourCC("_ABR");
// Posted to the application when its bus connection is gone.
inline constexpr uint32_t B_BUS_LOST = FourCC("_BLS");
inline constexpr uint32_t B_KEY_DOWN = FourCC("_KYD");
inline constexpr uint32_t B_KEY_UP = FourCC("_KYU");
inline constexpr uint32_t B_REFS_RECEIVED = FourCC("RRCV");
inline constexpr uint32_t B_SAVE_REQUESTED = FourCC("SAVE");

}  // namespace platform

#pragma once
// Message codes of the window layer.
#include "platform/core/type_codes.h"

namespace platform::gui {

// Editing commands a text view handles (menu items target it).
inline constexpr uint32_t B_UNDO = FourCC("UNDO");
inline constexpr uint32_t B_CUT = FourCC("CCUT");
inline constexpr uint32_t B_COPY = FourCC("COPY");
inline constexpr uint32_t B_PASTE = FourCC("PSTE");
inline constexpr uint32_t B_SELECT_ALL = FourCC("SALL");
// Posted to a window when its size changed: float "width", "height".
inline constexpr uint32_t B_WINDOW_RESIZED = FourCC("_WRS");

}  // namespace platform::gui

/*
 * Maps Qt key numbers and modifier flags to the values that key messages carry. Keys with a fixed
 * code are matched first, and the rest are placed in separate number ranges. Both functions work
 * from their arguments alone.
 */
#include "platform/gui/key_codes.h"

#include <Qt>

namespace platform::gui {

int32_t RawKeyCode(int qtKey, uint32_t nativeScanCode) {
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return B_ENTER_KEY_CODE;
    case Qt::Key_Backspace: return B_BACKSPACE_KEY_CODE;
    case Qt::Key_Home: return B_HOME_KEY_CODE;
    case Qt::Key_PageUp: return B_PAGE_UP_KEY_CODE;
    case Qt::Key_Delete: return B_DELETE_KEY_CODE;
    case Qt::Key_End: return B_END_KEY_CODE;
    case Qt::Key_PageDown: return B_PAGE_DOWN_KEY_CODE;
    case Qt::Key_Up: return B_UP_ARROW_KEY_CODE;
    case Qt::Key_Left: return B_LEFT_ARROW_KEY_CODE;
    case Qt::Key_Down: return B_DOWN_ARROW_KEY_CODE;
    case Qt::Key_Right: return B_RIGHT_ARROW_KEY_CODE;
    default: break;
  }
  // Tested before the last return, since Qt::Key_unknown is itself above 0x01000000. The mask
  // bounds the result: scan code 38 gives 0x03000026.
  if (qtKey <= 0 || qtKey == Qt::Key_unknown) return 0x03000000 + int32_t(nativeScanCode & 0xffffff);
  // The offset keeps typed keys off the fixed codes: the 5 key is 0x35, or 53, the same number as
  // End, and becomes 0x10035.
  if (qtKey < 0x01000000) return 0x10000 + qtKey;
  return qtKey;
}

int32_t KeyModifiers(int qtModifiers) {
  int32_t modifiers = 0;
  if (qtModifiers & Qt::ShiftModifier) modifiers |= B_SHIFT_KEY;
  if (qtModifiers & Qt::ControlModifier) modifiers |= B_COMMAND_KEY;
  if (qtModifiers & Qt::AltModifier) modifiers |= B_OPTION_KEY;
  if (qtModifiers & Qt::MetaModifier) modifiers |= B_META_KEY;
  return modifiers;
}

}  // namespace platform::gui

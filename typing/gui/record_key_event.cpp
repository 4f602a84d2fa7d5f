/*
 * Leaves the capture to the two-argument overload and clears the field on kReset, keeping text and
 * timings in step.
 */
#include "typing/gui/record_key_event.h"

namespace typing {

KeyEffect RecordKeyEvent(KeyCapture& capture, const platform::Message& timing,
                         platform::gui::TextControl& field) {
  const KeyEffect effect = RecordKeyEvent(capture, timing);
  if (effect == KeyEffect::kReset) field.SetText("");
  return effect;
}

}  // namespace typing

#pragma once
// The view side of the key capture: applies one timing message ('kAPP' / 'kREL') to the
// capture and, when an editing or navigation key restarted it, empties the word field too.
#include "platform/gui/text_control.h"
#include "platform/core/message.h"
#include "typing/key_capture.h"

namespace typing {

KeyEffect RecordKeyEvent(KeyCapture& capture, const platform::Message& timing,
                         platform::gui::TextControl& field);

}  // namespace typing

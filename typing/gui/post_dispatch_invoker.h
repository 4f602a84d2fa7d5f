#pragma once
// PostDispatchInvoker: a key filter for a word field's editing line. It lets the window hand
// the key to the field first (the character appears, the caret moves, Enter clicks the
// default button), then posts a timing message to its target: the template's code with
// int32 "key" (the raw key code) and int64 "quand" (the event's time in microseconds).
// The timing message thus comes after the key itself, in the order of the key events.
#include <cstdint>

#include "platform/gui/invoker.h"
#include "platform/gui/text_control.h"
#include "platform/bus/message_filter.h"

namespace typing {

class PostDispatchInvoker : public platform::MessageFilter, public platform::gui::Invoker {
 public:
  // Filters messages of code `what` (B_KEY_DOWN or B_KEY_UP). `message` is the template
  // ('kAPP' or 'kREL'); `target` a handler that is in a looper by now; `looper` is not used
  // (the target's own looper is) and is kept for the callers that pass nullptr.
  PostDispatchInvoker(uint32_t what, platform::Message message, platform::Handler* target,
                      platform::Looper* looper = nullptr);

  // Dispatches the key at once, posts the timing message; always B_SKIP_MESSAGE so that
  // the key is not dispatched a second time.
  platform::filter_result Filter(platform::Message* message, platform::Handler** target) override;
};

// Adds the two timing filters to `field`'s editing line: key-downs become 'kAPP' and
// key-ups 'kREL', both posted to `target`. The line owns the filters.
void InstallKeyFilters(platform::gui::TextControl& field, platform::Handler* target);

}  // namespace typing

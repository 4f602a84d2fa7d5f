/*
 * Each key event is dispatched first and reported second, using one template message that is
 * refilled for every event. The filter does the dispatching itself, so it must also stop the
 * normal dispatch.
 */
#include "typing/gui/post_dispatch_invoker.h"

#include <memory>

#include "platform/bus/looper.h"
#include "protocol/protocol.h"
#include "typing/window_codes.h"

namespace typing {

PostDispatchInvoker::PostDispatchInvoker(uint32_t what, platform::Message message,
                                         platform::Handler* target, platform::Looper* /*looper*/)
    : platform::MessageFilter(what), platform::gui::Invoker(std::move(message), target) {}

platform::filter_result PostDispatchInvoker::Filter(platform::Message* message,
                                                    platform::Handler** target) {
  // Must stay ahead of Invoke: the target may read or clear the field on the timing message, and
  // needs the key's effect in place by then.
  if (platform::Looper* looper = Looper()) looper->DispatchMessage(*message, *target);
  int32_t key = 0;
  int64_t when = 0;
  message->FindInt32("key", &key);
  message->FindInt64("when", &when);
  platform::Message* timing = Message();
  if (timing != nullptr) {
    // Exactly one "key" and one "quand" in the template, whatever it held before.
    if (timing->ReplaceInt32("key", key) != platform::B_OK) {
      // Replacing fails when the field is missing or has another type; removing it first leaves
      // one value of the right type.
      timing->RemoveField("key");
      timing->AddInt32("key", key);
    }
    if (timing->ReplaceInt64("quand", when) != platform::B_OK) {
      timing->RemoveField("quand");
      timing->AddInt64("quand", when);
    }
    Invoke();
  }
  return platform::B_SKIP_MESSAGE;
}

void InstallKeyFilters(platform::gui::TextControl& field, platform::Handler* target) {
  // Each filter matches one message code, so presses and releases need one each, with separate
  // templates.
  field.TextView()->AddFilter(std::make_unique<PostDispatchInvoker>(
      platform::B_KEY_DOWN, platform::Message(typing::MSG_KEY_PRESSED), target));
  field.TextView()->AddFilter(std::make_unique<PostDispatchInvoker>(
      platform::B_KEY_UP, platform::Message(typing::MSG_KEY_RELEASED), target));
}

}  // namespace typing

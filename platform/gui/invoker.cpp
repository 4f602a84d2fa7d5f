/*
 * Picks the message and the target anew at each Invoke, so changes to either count from the next
 * call.
 */
#include "platform/gui/invoker.h"

namespace platform::gui {

Invoker::Invoker(std::optional<platform::Message> message, Handler* target)
    : message_(std::move(message)) {
  if (target != nullptr) SetTarget(target);
}

void Invoker::SetTarget(Handler* target) {
  // Clearing the target hands the choice back to DefaultTarget.
  if (target == nullptr) {
    target_ = Messenger();
    has_target_ = false;
    return;
  }
  SetTarget(Messenger(target));
}

void Invoker::SetTarget(Messenger target) {
  target_ = std::move(target);
  has_target_ = true;
}

status_t Invoker::Invoke(const platform::Message* message) {
  const platform::Message* sent = message != nullptr ? message : Message();
  if (sent == nullptr) return B_BAD_VALUE;
  // has_target_ decides, not the messenger's state: a target that was set is used even if it is no
  // longer valid.
  const Messenger target = has_target_ ? target_ : DefaultTarget();
  return target.SendMessage(*sent);
}

}  // namespace platform::gui

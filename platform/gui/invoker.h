#pragma once
// Invoker: a template message and a target. Invoke posts a copy of the template (or of the
// message given) to the target, through the target looper's queue; it never waits.
#include <memory>
#include <optional>

#include "platform/bus/handler.h"
#include "platform/bus/messenger.h"

namespace platform::gui {

class Invoker {
 public:
  Invoker() = default;
  // `message` becomes the template; `target` a handler attached to a looper (may be nullptr:
  // then DefaultTarget decides at Invoke time).
  explicit Invoker(std::optional<platform::Message> message, Handler* target = nullptr);
  virtual ~Invoker() = default;

  void SetMessage(std::optional<platform::Message> message) { message_ = std::move(message); }
  // The template message, which the owner may change; nullptr when there is none.
  platform::Message* Message() { return message_ ? &*message_ : nullptr; }
  uint32_t Command() const { return message_ ? message_->what : 0; }

  // A handler of this program (it must be in a looper by now) or any messenger.
  void SetTarget(Handler* target);
  void SetTarget(Messenger target);
  bool HasTarget() const { return has_target_; }

  // Posts a copy of `message`, or of the template when nullptr. B_BAD_VALUE without a message
  // or target; otherwise the send's status.
  virtual status_t Invoke(const platform::Message* message = nullptr);

 protected:
  // Where an invoker without a target of its own sends (a control: its window).
  virtual Messenger DefaultTarget() const { return Messenger(); }

 private:
  std::optional<platform::Message> message_;
  Messenger target_;
  bool has_target_ = false;
};

}  // namespace platform::gui

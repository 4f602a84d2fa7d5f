#include "platform/gui/key_router.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/gui/key_codes.h"
#include "platform/gui/view.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

// The key event being handed to its widget by DeliverKeyEvent (main thread only). Routers
// let it pass, so that neither the widget's nor its parents' routers make a second message.
const QEvent* key_in_delivery = nullptr;

Message KeyMessage(const QKeyEvent& event) {
  Message message(event.type() == QEvent::KeyPress ? B_KEY_DOWN : B_KEY_UP);
  message.AddInt32("key", RawKeyCode(event.key(), event.nativeScanCode()));
  // The window system's time of the event, not the time it is handled.
  message.AddInt64("when", int64_t(event.timestamp()) * 1000);
  message.AddString("bytes", event.text().toStdString());
  message.AddInt32("modifiers", KeyModifiers(int(event.modifiers())));
  return message;
}

}  // namespace

void DeliverKeyEvent(QWidget* widget, QKeyEvent* event) {
  const QEvent* outer = key_in_delivery;
  key_in_delivery = event;
  QCoreApplication::sendEvent(widget, event);
  key_in_delivery = outer;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  if (watched != view_->Widget() || event == key_in_delivery) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // X11 auto-repeat sends release + press pairs marked as repeated: each repeated press is a
  // key-down, the repeated releases make no message, so a held key ends with one key-up.
  if (key->type() == QEvent::KeyRelease && key->isAutoRepeat()) return false;
  gui::Window* window = view_->Window();
  // Not in a window yet, or the window's handler is running (a nested event loop inside it):
  // the widget handles the key as usual, without key messages, so nothing re-enters it.
  if (window == nullptr || !window->BeginKeyDispatch()) return false;

  Message message = KeyMessage(*key);
  view_->pending_key_ = key;
  view_->pending_key_delivered_ = false;
  Handler* target = view_;
  if (view_->RunFilters(message, &target) == B_DISPATCH_MESSAGE)
    window->DispatchMessage(message, target);
  view_->pending_key_ = nullptr;
  window->EndKeyDispatch();
  key->accept();  // handled here: the event does not travel on to the parents
  return true;
}

}  // namespace platform::gui

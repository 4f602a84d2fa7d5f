#pragma once
// Internal to the window layer: turns the key events of one view's widget into key messages
// that run through the view's filters, and hands the event to the widget when the window
// dispatches the message.
#include <QObject>

class QKeyEvent;
class QWidget;

namespace platform::gui {

class View;

class KeyRouter : public QObject {
 public:
  explicit KeyRouter(View* view) : view_(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  View* view_;
};

// Sends `event` to `widget` past every key router: the widget handles it as usual (and an
// ignored event goes on to its parents without making key messages of theirs).
void DeliverKeyEvent(QWidget* widget, QKeyEvent* event);

}  // namespace platform::gui

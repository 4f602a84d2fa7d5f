#pragma once
// For tests: key presses and releases with a chosen event time, sent to a widget or a view
// the way the window system's are (a QKeyEvent through QApplication::sendEvent), so they
// travel through the real key filters.
#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include "platform/gui/text_control.h"
#include "platform/gui/view.h"

namespace platform::gui::test {

inline void SendKey(QWidget* widget, QEvent::Type type, int qtKey, const QString& text,
                    quint64 timestampMs, bool autoRepeat = false,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(type, qtKey, modifiers, text, autoRepeat);
  event.setTimestamp(timestampMs);
  QApplication::sendEvent(widget, &event);
}

// The widget that gets a view's keys: a text control's editing line, else the view's own.
inline QWidget* KeyWidget(View* view) {
  if (auto* control = dynamic_cast<TextControl*>(view)) return control->TextView()->Widget();
  return view->Widget();
}

inline void SendKeyDown(View* view, int qtKey, const QString& text, quint64 timestampMs,
                        bool autoRepeat = false) {
  SendKey(KeyWidget(view), QEvent::KeyPress, qtKey, text, timestampMs, autoRepeat);
}

inline void SendKeyUp(View* view, int qtKey, const QString& text, quint64 timestampMs,
                      bool autoRepeat = false) {
  SendKey(KeyWidget(view), QEvent::KeyRelease, qtKey, text, timestampMs, autoRepeat);
}

// A letter typed and released: press at `downMs`, release at `upMs`.
inline void TypeKey(View* view, QChar letter, quint64 downMs, quint64 upMs) {
  const int key = letter.toUpper().unicode();
  SendKeyDown(view, key, QString(letter), downMs);
  SendKeyUp(view, key, QString(letter), upMs);
}

}  // namespace platform::gui::test

#pragma once
// The control log: when the environment variable COGITRON_CONTROL_LOG names a file, every
// window appends one JSON line to it when it is shown and after each change of its controls'
// places, sizes or enabling (one line for the changes of one turn of the event loop, and none
// when nothing changed since the window's last line):
//
//   {"window":12582919,"title":"toto","controls":[{"name":"Login","label":"Login",
//    "kind":"button","x":160,"y":10,"width":75,"height":25,"enabled":true}]}
//
// "window" is the window's native id (its X window under X11) and each rectangle is in that
// window's coordinates. Controls are the window's buttons ("button"), check boxes
// ("check_box") and text controls ("text_control") that are not hidden, in the order of the
// view tree.
#include <QByteArray>

namespace platform::gui {

class Window;

inline constexpr char kControlLogVariable[] = "COGITRON_CONTROL_LOG";

// The line of a window (without the line break).
QByteArray ControlLogLine(const Window& window);

}  // namespace platform::gui

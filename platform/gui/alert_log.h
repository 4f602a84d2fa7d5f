#pragma once
// The alert log: when the environment variable COGITRON_ALERT_LOG names a file, every alert
// appends one JSON line to it, once it is on screen:
//
//   {"title":"Add menu alert","text":"ACCES DENIED","window":12582919,
//    "buttons":[{"label":"OK !","x":214,"y":88,"width":80,"height":30}]}
//
// "title" is the window's title (the program's name for an alert without a title), "window"
// the alert's native window id (its X window under X11), and each button's rectangle is in
// that window's coordinates. An alert that a responder answers is never shown: its line is
// written when the responder is asked, with "window" 0 and every rectangle 0, 0, 0, 0.
#include <QByteArray>

#include "platform/gui/alert.h"

class QMessageBox;

namespace platform::gui {

inline constexpr char kAlertLogVariable[] = "COGITRON_ALERT_LOG";

// The line of a box on screen (laid out), without the line break.
QByteArray ShownAlertLogLine(const QMessageBox& box);

// Makes `box` append its line once it has handled its first Show event (it places its
// buttons there); nothing when the log is off. Works for any message box, not only Alert's.
void LogAlertWhenShown(QMessageBox& box);

// Appends the line of an alert that a responder answers (not shown).
void AppendAnsweredAlertToLog(const AlertContent& content);

// The title an alert's window shows: its own, or the program's name when it has none.
QString AlertWindowTitle(const AlertContent& content);

}  // namespace platform::gui

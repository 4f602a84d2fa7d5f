#pragma once
// The program side of the alert log that the end-to-end harness reads (harness/alert_log.h):
// when COGITRON_ALERT_LOG names a file, every alert box appends one JSON line with its title,
// text, window and buttons once it is on screen. The window layer's alerts write the same.
#include <QString>

class QMessageBox;

namespace e2e_standin {

// The log line of a shown box (no new line at its end).
QByteArray AlertLogLine(const QMessageBox& box);

// Makes `box` append its line to the log once it has been laid out and shown; does nothing
// when COGITRON_ALERT_LOG is not set.
void LogWhenShown(QMessageBox& box);

}  // namespace e2e_standin

#pragma once
// Internal to the window layer: the test logs that end-to-end tests read (COGITRON_ALERT_LOG,
// COGITRON_CONTROL_LOG). Each line is appended in one write, so that lines of several
// programs sharing a log never mix.
#include <QByteArray>

namespace platform::gui {

// Whether the environment variable names a log file.
bool LogIsOn(const char* environmentVariable);
// Appends `line` and a line break to the file the variable names. A log that cannot be
// written is left alone: it never keeps a window or an alert away.
void AppendLogLine(const char* environmentVariable, const QByteArray& line);

}  // namespace platform::gui

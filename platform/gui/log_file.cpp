/*
 * Appends lines to the file whose path an environment variable holds, opening it anew for each
 * line; an unset or empty variable turns logging off.
 */
#include "platform/gui/log_file.h"

#include <QFile>

namespace platform::gui {

bool LogIsOn(const char* environmentVariable) {
  return !qEnvironmentVariableIsEmpty(environmentVariable);
}

void AppendLogLine(const char* environmentVariable, const QByteArray& line) {
  if (!LogIsOn(environmentVariable)) return;
  QFile file(qEnvironmentVariable(environmentVariable));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
  file.write(line + '\n');
}

}  // namespace platform::gui

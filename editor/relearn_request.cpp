/*
 * Asks a running trainer to learn again, or starts one detached when none runs or the message
 * cannot be sent.
 */
#include "editor/relearn_request.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/bus/messenger.h"
#include "platform/bus/roster.h"
#include "protocol/protocol.h"
#include "typing/relearn_message.h"

namespace editor {

platform::status_t RequestRelearn(const std::string& trainer_program) {
  if (!platform::roster::GetAppList(protocol::CLAVITO_SIG).empty() &&
      platform::Messenger(protocol::CLAVITO_SIG).SendMessage(typing::MSG_RELEARN) == platform::B_OK)
    return platform::B_OK;
  if (trainer_program.empty()) return platform::B_ENTRY_NOT_FOUND;
  // Success here means only that the process started, not that the learning was done.
  const bool started = QProcess::startDetached(QString::fromStdString(trainer_program),
                                               QStringList{QString(typing::kRelearnOption)});
  return started ? platform::B_OK : platform::B_ERROR;
}

}  // namespace editor

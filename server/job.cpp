#include "server/job.h"

#include <cstdio>

#include "platform/roster.h"
#include "protocol/protocol.h"

namespace server {

bool SenderOwns(const Job& job, const std::string& signature) {
  return !job.sender.empty() && platform::roster::IsOwnedBy(signature, job.sender);
}

std::optional<platform::Messenger> RunningApplication(const std::string& signature) {
  std::vector<platform::team_id> running = platform::roster::GetAppList(signature);
  if (running.empty()) return std::nullopt;
  return platform::Messenger(signature, running.front());
}

void ReportError(const std::optional<platform::Messenger>& target, const char* text) {
  if (!target) return;
  platform::Message error(protocol::MSG_ERROR);
  error.AddString(protocol::FIELD_COGITRN_ERR, text);
  target->SendMessage(error);
}

void WriteDiagnostic(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace server

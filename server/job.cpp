#include "server/job.h"

#include <cstdio>

#include "platform/roster.h"
#include "protocol/codec.h"

namespace server {

std::optional<platform::Messenger> SenderAs(const Job& job, const std::string& signature) {
  if (job.sender.empty() || !platform::roster::IsOwnedBy(signature, job.sender)) {
    return std::nullopt;
  }
  // Answers go to whichever instance of `signature` runs when they are sent: a program that
  // was restarted while its job ran still gets them.
  return platform::Messenger(signature);
}

void ReportError(const std::optional<platform::Messenger>& target, const char* text) {
  if (!target) return;
  target->SendMessage(protocol::EncodeError(text));
}

void WriteDiagnostic(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace server

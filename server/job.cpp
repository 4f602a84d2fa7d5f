#include "server/job.h"

#include <unistd.h>

#include <algorithm>

#include "platform/core/bus_name.h"
#include "platform/bus/bus_transport.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/diagnostic_output.h"
#include "server/job_bounds.h"
#include "server/learn_process.h"
#include "server/learning_request.h"

namespace server {

namespace {

// True when `signature` is an application signature that the job's sender owns now. When the
// bus daemon cannot be asked, not even after a few attempts, the sender is told so (a 'boko'
// to its connection) and the answer is false.
bool SenderOwns(const Job& job, const std::string& signature) {
  // A malformed signature names no application, whoever owns its bus name.
  if (!platform::IsApplicationSignature(signature) || job.sender.empty()) return false;
  for (int attempt = 0; attempt < kSenderCheckAttempts; ++attempt) {
    platform::team_id owner;
    const platform::status_t asked = platform::roster::AskOwner(signature, &owner, kSenderCheckWait);
    if (asked == platform::B_OK) return owner == job.sender;
    if (asked == platform::B_BAD_VALUE) return false;
  }
  platform::Messenger::CheckedInstance(signature, job.sender)
      .SendMessage(protocol::EncodeError(protocol::ERR_BUS_REFUSED));
  return false;
}

}  // namespace

std::optional<platform::Messenger> SenderAs(const Job& job, const std::string& signature) {
  if (!SenderOwns(job, signature)) return std::nullopt;
  // Answers go to whichever instance of `signature` runs when they are sent: a program that
  // was restarted while its job ran still gets them.
  return platform::Messenger(signature);
}

std::optional<platform::Messenger> CheckedSender(const Job& job, const std::string& signature) {
  if (!SenderOwns(job, signature)) return std::nullopt;
  return platform::Messenger::CheckedInstance(signature, job.sender);
}

std::optional<platform::Messenger> ReplyTargetOf(const Job& job) {
  if (std::optional<std::string> client = protocol::PeekClient(job.request)) {
    return SenderAs(job, *client);
  }
  const std::optional<std::string> owner = protocol::PeekOwner(job.request);
  if (!owner) return std::nullopt;
  return SenderAs(job, *owner);
}

static_assert(kMaxRequestBytes == platform::bus::kMaxFlattenedSize);

size_t HeldBytesOf(const platform::Message& request) { return 2 * request.MemoryBytes(); }

int64_t ExpectedWorkOf(const platform::Message& request) {
  int64_t work = 1;
  if (request.what == protocol::MSG_LEARN) {
    // The shape is all the cost needs: no vector is read.
    const platform::Result<protocol::LearnShape> shape = protocol::PeekLearnShape(request);
    if (shape.ok() && CheckLearnable(shape->request, shape->patterns).ok()) {
      const std::vector<int32_t>& layers = shape->request.layers;
      work = int64_t(PassesWithinBound(layers, shape->patterns)) * LinkCount(layers) *
             shape->patterns;
    }
  } else if (request.what == protocol::MSG_THINK) {
    const protocol::ThinkShape shape = protocol::PeekThinkShape(request);
    work = int64_t(shape.vectors) * int64_t(shape.width);
  }
  return work < 1 ? 1 : work;
}

size_t NetworkHeldBytes(const std::vector<int32_t>& layers) {
  size_t links = 0;
  size_t nodes = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    nodes += size_t(std::max(layers[i], 0));
    if (i + 1 < layers.size()) links += size_t(std::max(layers[i], 0)) * size_t(std::max(layers[i + 1], 0));
  }
  return links * kNetworkBytesPerLink + nodes * kNetworkBytesPerNode;
}

size_t AnswerHeldBytes(size_t answerBytes) { return 3 * answerBytes; }

platform::status_t SendAnswer(const platform::Messenger& target, const platform::Message& answer) {
  platform::status_t sent = platform::B_ERROR;
  for (int attempt = 0; attempt < kSenderCheckAttempts; ++attempt) {
    sent = target.SendMessage(answer);
    // The bus daemon did not say who owns the target's signature: asked again.
    if (sent != platform::B_BUSY && sent != platform::B_NO_REPLY && sent != platform::B_TIMED_OUT)
      break;
  }
  return sent;
}

bool HoldInBudget(const Job& job, size_t bytes, std::optional<HeldBytes>* hold) {
  if (job.budget == nullptr) return true;
  if (!job.budget->TryHold(bytes)) return false;
  hold->emplace(job.budget, bytes);
  return true;
}

void ReportError(const std::optional<platform::Messenger>& target, std::string_view text) {
  if (!target) return;
  SendAnswer(*target, protocol::EncodeError(text));
}

bool AnswerCanTravel(size_t bytes) { return bytes <= platform::bus::kMaxFlattenedSize; }

void WriteDiagnostic(const char* text) { WriteWithoutWaiting(STDOUT_FILENO, text); }

}  // namespace server

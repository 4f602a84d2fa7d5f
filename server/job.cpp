#include "server/job.h"

#include <unistd.h>

#include <cstring>

#include "platform/bus_name.h"
#include "platform/bus_transport.h"
#include "platform/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/diagnostic_output.h"

namespace server {

std::optional<platform::Messenger> SenderAs(const Job& job, const std::string& signature) {
  // A malformed signature names no application, whoever owns its bus name.
  if (!platform::IsApplicationSignature(signature)) return std::nullopt;
  if (job.sender.empty() || !platform::roster::IsOwnedBy(signature, job.sender)) {
    return std::nullopt;
  }
  // Answers go to whichever instance of `signature` runs when they are sent: a program that
  // was restarted while its job ran still gets them.
  return platform::Messenger(signature);
}

std::optional<platform::Messenger> ReplyTargetOf(const Job& job) {
  std::string target;
  if (job.request.what == protocol::MSG_THINK &&
      job.request.FindString(protocol::FIELD_SIGNATURE_APP_CLIENT, &target) == platform::B_OK) {
    return SenderAs(job, target);
  }
  if (job.request.FindString(protocol::FIELD_SIGNATURE_APP, &target) != platform::B_OK) {
    return std::nullopt;
  }
  return SenderAs(job, target);
}

size_t MessageBytes(const platform::Message& message) {
  size_t bytes = 0;
  for (int32_t f = 0; f < message.CountFields(); ++f) {
    const std::string name = message.FieldName(f);
    platform::type_code type = 0;
    int32_t count = 0;
    if (message.GetInfo(name, &type, &count) != platform::B_OK) continue;
    bytes += name.size();
    std::span<const std::byte> item;
    for (int32_t i = 0; i < count; ++i) {
      if (message.FindData(name, type, i, &item) == platform::B_OK) bytes += item.size();
    }
  }
  return bytes;
}

void ReportError(const std::optional<platform::Messenger>& target, const char* text) {
  if (!target) return;
  target->SendMessage(protocol::EncodeError(text));
}

namespace {
// The flattened size of a fixed-size field of `count` items of `item` bytes.
size_t FixedFieldSize(const char* name, int64_t count, size_t item) {
  constexpr size_t kFieldHeader = 4 + 4 + 1 + 4 + 4;  // name length, type, flags, count, size
  return kFieldHeader + std::strlen(name) + size_t(count) * item;
}
}  // namespace

size_t ThinkAnswerSize(int64_t vectors, int32_t inputs, int32_t outputs) {
  constexpr size_t kMessageHeader = 16;
  return kMessageHeader +
         FixedFieldSize(protocol::FIELD_YOU_SEND, vectors * inputs, sizeof(double)) +
         FixedFieldSize(protocol::FIELD_I_THINK, vectors * outputs, sizeof(double)) +
         FixedFieldSize(protocol::FIELD_NUMBER_SCHEME, 1, sizeof(int32_t)) +
         FixedFieldSize(protocol::FIELD_INPUT_NEURONS, 1, sizeof(int32_t)) +
         FixedFieldSize(protocol::FIELD_OUTPUT_NEURONS, 1, sizeof(int32_t));
}

bool AnswerCanTravel(size_t bytes) { return bytes <= platform::bus::kMaxFlattenedSize; }

void WriteDiagnostic(const char* text) { WriteWithoutWaiting(STDOUT_FILENO, text); }

}  // namespace server

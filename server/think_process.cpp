#include "server/think_process.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "protocol/protocol.h"
#include "server/job_bounds.h"

namespace server {
namespace {

constexpr int32_t kEndedEarly = 1;
constexpr int32_t kCompleted = 0;

}  // namespace

int32_t ThinkProcess(Job job) {
  const platform::Message& request = job.request;
  std::string owner;
  if (request.FindString(protocol::FIELD_SIGNATURE_APP, &owner) != platform::B_OK) {
    return kEndedEarly;
  }
  std::string target;
  if (request.FindString(protocol::FIELD_SIGNATURE_APP_CLIENT, &target) != platform::B_OK) {
    target = owner;
  }
  // Answers go only to the program that asked.
  const std::optional<platform::Messenger> reply = SenderAs(job, target);
  if (!reply) return kEndedEarly;

  platform::Message result(protocol::MSG_THINK_OK);
  int32_t generation = 0;
  if (request.FindInt32(protocol::FIELD_GENERATION, &generation) != platform::B_OK) generation = 0;

  std::optional<Cogitron_Network> network;
  {
    // The store stays held only while the file is read.
    FoundNetwork found = job.store->FindNetworkFile(owner, generation);
    if (!found.Found()) {
      ReportError(reply, found.error);
      return kEndedEarly;
    }
    network.emplace(found.path);
  }
  if (!network->Construction_Error().empty() || network->Recup_Nombre_Couche() < 2) {
    ReportError(reply, protocol::ERR_NETWORK_FILE_UNREADABLE);
    return kEndedEarly;
  }
  const int32_t inputs = network->Recup_NombreNeur_Dans_Couche(0);
  const int32_t outputs = network->Recup_NombreNeur_Dans_Couche(network->Recup_Nombre_Couche() - 1);

  int32_t vectors = 0;
  if (request.GetInfo(protocol::FIELD_INPUT_VALUES, nullptr, &vectors) != platform::B_OK ||
      request.FindData(protocol::FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, 0, nullptr) !=
          platform::B_OK) {
    ReportError(reply, protocol::ERR_THINK_INPUT_VALUES);
    return kEndedEarly;
  }

  // An answer that could not travel is refused before any work, not lost after it.
  if (!AnswerCanTravel(ThinkAnswerSize(vectors, inputs, outputs))) {
    ReportError(reply, ERR_ANSWER_TOO_BIG);
    return kEndedEarly;
  }

  std::vector<double> values;
  for (int32_t k = 0; k < vectors; ++k) {
    switch (ReadVector(request, protocol::FIELD_INPUT_VALUES, k, inputs, &values)) {
      case VectorRead::kRead:
        break;
      case VectorRead::kUnreadable:
        ReportError(reply, protocol::ERR_THINK_INPUT_VALUES);
        return kEndedEarly;
      case VectorRead::kTooShort:
        ReportError(reply, protocol::ERR_THINK_VECTOR_TOO_SHORT);
        return kEndedEarly;
    }
    const Configuration pattern(inputs, outputs, k + 1, values.data());
    network->MAJ_Valeur(&pattern);
    network->Run(0);
    for (int32_t j = 0; j < inputs; ++j) result.AddDouble(protocol::FIELD_YOU_SEND, pattern.In(j));
    WriteDiagnostic("  ");
    for (int32_t j = 0; j < outputs; ++j) {
      result.AddDouble(protocol::FIELD_I_THINK, network->Recup_Valeur(j));
    }
  }

  result.AddInt32(protocol::FIELD_NUMBER_SCHEME, vectors);
  result.AddInt32(protocol::FIELD_INPUT_NEURONS, inputs);
  result.AddInt32(protocol::FIELD_OUTPUT_NEURONS, outputs);
  // A client that has quit since gets nothing, and nothing is shown.
  if (reply->SendMessage(result) == platform::B_MESSAGE_TOO_BIG) {
    ReportError(reply, ERR_ANSWER_TOO_BIG);
    return kEndedEarly;
  }
  return kCompleted;
}

}  // namespace server

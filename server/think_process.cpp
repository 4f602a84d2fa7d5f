#include "server/think_process.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/job_bounds.h"
#include "store/network_file.h"

namespace server {
namespace {

constexpr int32_t kEndedEarly = 1;
constexpr int32_t kCompleted = 0;

// Links between consecutive layers of `network`.
int64_t LinksOf(Cogitron_Network& network) {
  int64_t links = 0;
  for (int32_t layer = 0; layer + 1 < network.Recup_Nombre_Couche(); ++layer) {
    links += int64_t(network.Recup_NombreNeur_Dans_Couche(layer)) *
             network.Recup_NombreNeur_Dans_Couche(layer + 1);
  }
  return links;
}

}  // namespace

int32_t ThinkProcess(Job job) {
  platform::Result<protocol::ThinkRequest> decoded = protocol::DecodeThinkRequest(job.request);
  // From here the job works on the decoded request alone: its vectors are held once.
  job.request = platform::Message();
  // A request without an owner is answered by nobody.
  if (!decoded.ok()) return kEndedEarly;
  const protocol::ThinkRequest& thinking = *decoded;
  // Answers go only to the program that asked: the connection that passed the sender check.
  const std::optional<platform::Messenger> reply = CheckedSender(job, thinking.Target());
  if (!reply) return kEndedEarly;
  const std::string& owner = thinking.owner;
  const int32_t generation = thinking.generation.value_or(0);

  // The network's bytes are held in the budget before it is read, for as long as it lives.
  std::optional<HeldBytes> network_hold;
  std::optional<Cogitron_Network> network;
  {
    // The store stays held only while the file is read.
    const platform::Result<store::FoundNetwork> found = job.store->FindNetworkFile(owner, generation);
    if (!found.ok()) {
      ReportError(reply, found.status().message().c_str());
      return kEndedEarly;
    }
    const std::vector<int32_t> layers = store::ReadLayerSizes(found->path);
    if (layers.size() < 2) {
      ReportError(reply, protocol::ERR_NETWORK_FILE_UNREADABLE);
      return kEndedEarly;
    }
    if (!HoldInBudget(job, NetworkHeldBytes(layers), &network_hold)) {
      ReportError(reply, protocol::ERR_SERVER_BUSY);
      return kEndedEarly;
    }
    network.emplace(found->path);
  }
  if (!network->Construction_Error().empty() || network->Recup_Nombre_Couche() < 2) {
    ReportError(reply, protocol::ERR_NETWORK_FILE_UNREADABLE);
    return kEndedEarly;
  }
  const int32_t inputs = network->Recup_NombreNeur_Dans_Couche(0);
  const int32_t outputs = network->Recup_NombreNeur_Dans_Couche(network->Recup_Nombre_Couche() - 1);

  if (const platform::Status refused = protocol::CheckThinkInputs(thinking); !refused.ok()) {
    ReportError(reply, refused.message());
    return kEndedEarly;
  }
  const int32_t vectors = int32_t(thinking.inputs.size());

  // An answer that could not travel is refused before any work, not lost after it.
  const size_t answer_bytes = protocol::ThinkAnswerSize(vectors, inputs, outputs);
  if (!AnswerCanTravel(answer_bytes)) {
    ReportError(reply, protocol::ERR_ANSWER_TOO_BIG);
    return kEndedEarly;
  }
  // The answer is held in the budget of the server's requests while it is made and sent.
  std::optional<HeldBytes> answer_hold;
  if (!HoldInBudget(job, AnswerHeldBytes(answer_bytes), &answer_hold)) {
    ReportError(reply, protocol::ERR_SERVER_BUSY);
    return kEndedEarly;
  }
  // The job's work is now known: links x vectors.
  if (job.work_done != nullptr) *job.work_done = int64_t(vectors) * LinksOf(*network);

  protocol::ThinkAnswerWriter result(inputs, outputs);
  std::vector<double> values(static_cast<size_t>(inputs));
  std::vector<double> thought(static_cast<size_t>(outputs));
  for (int32_t k = 0; k < vectors; ++k) {
    // Vector after vector, as they are run: the first one too short ends the job.
    const std::span<const double> sent = thinking.inputs[size_t(k)];
    if (const platform::Status refused = protocol::CheckThinkInputWidth(sent, inputs);
        !refused.ok()) {
      ReportError(reply, refused.message());
      return kEndedEarly;
    }
    values.assign(sent.begin(), sent.begin() + inputs);
    const Configuration pattern(inputs, outputs, k + 1, values.data());
    network->MAJ_Valeur(&pattern);
    network->Run(0);
    for (int32_t j = 0; j < inputs; ++j) values[size_t(j)] = pattern.In(j);
    WriteDiagnostic("  ");
    for (int32_t j = 0; j < outputs; ++j) thought[size_t(j)] = network->Recup_Valeur(j);
    result.Add(values, thought);
  }

  // A client that has quit since gets nothing, and nothing is shown.
  if (reply->SendMessage(result.Finish()) == platform::B_MESSAGE_TOO_BIG) {
    ReportError(reply, protocol::ERR_ANSWER_TOO_BIG);
    return kEndedEarly;
  }
  return kCompleted;
}

}  // namespace server

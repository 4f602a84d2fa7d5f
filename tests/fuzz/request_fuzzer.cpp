// A request as the server reads it, from the bytes on the bus to what its job would act on:
// the flattened message is read, its bytes are counted against the server's budget, and a
// 'less' or a 'thin' goes through the codec's decoding and the server's checks in the order
// the jobs apply them. A 'less' that passes gives its training patterns and is trained for at
// most a few passes; a 'thin' that passes is run, vector after vector, through a fixed small
// network and its answer built. Every refusal must be a text; every built answer must have
// exactly the size the server's up-front check assumed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "engine/training.h"
#include "platform/core/bus_name.h"
#include "platform/core/message.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "server/job.h"
#include "server/job_bounds.h"
#include "server/learn_process.h"
#include "server/learning_request.h"

namespace {

// Training runs at most this many passes here (the server runs up to its bound).
constexpr long kFuzzPasses = 3;
// Networks and pattern sets beyond these are checked but not built or trained here: one input
// must stay far below a second. The server builds them (the engine's own limits apply).
constexpr int64_t kFuzzMaxLinks = 20000;
constexpr int64_t kFuzzMaxLinkUpdates = 2'000'000;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void CheckRefusal(const platform::Status& refusal) {
  if (refusal.ok() || refusal.message().empty()) Fail("a refusal without a text");
  (void)protocol::EncodeError(refusal.message()).Flatten();
}

// A 'less' through LearnProcess's checks, up to a short training.
void LearnChecks(const platform::Message& request) {
  platform::Result<protocol::LearnRequest> decoded =
      protocol::DecodeLearnRequest(request, &server::CheckLearnable);
  if (!decoded.ok()) {
    // A request without an owner is answered by nobody; every other refusal is a text.
    if (decoded.status().code() != platform::B_NAME_NOT_FOUND) CheckRefusal(decoded.status());
    return;
  }
  protocol::LearnRequest& learning = *decoded;
  (void)platform::IsApplicationSignature(learning.owner);

  int32_t pattern_count = 0;
  if (request.GetInfo(protocol::FIELD_INPUT_VALUES, nullptr, &pattern_count) != platform::B_OK ||
      learning.inputs.size() != size_t(pattern_count) ||
      learning.outputs.size() != size_t(pattern_count)) {
    Fail("the decoded patterns are not as many as the request's vectors");
  }
  for (size_t k = 0; k < learning.inputs.size(); ++k) {
    if (learning.inputs[k].size() != size_t(learning.Inputs()) ||
        learning.outputs[k].size() != size_t(learning.Outputs())) {
      Fail("a decoded vector is not as long as its layer");
    }
  }
  const std::vector<Configuration> patterns = server::BuildPatterns(learning);
  if (patterns.size() != size_t(pattern_count)) Fail("patterns lost while building them");

  const int64_t links = server::LinkCount(learning.layers);
  const long passes = server::PassesWithinBound(learning.layers, pattern_count);
  if (passes < 0 || passes > server::kMaxTrainingPasses) Fail("passes outside the bound");
  if (passes >= 1 &&
      passes * links * std::max<int64_t>(1, pattern_count) > server::kMaxLinkUpdates) {
    Fail("the passes allowed pass the bound of link updates");
  }
  if (links > kFuzzMaxLinks || links * std::max<int64_t>(1, pattern_count) > kFuzzMaxLinkUpdates) {
    return;
  }
  Cogitron_Network network(learning.learning_rate, learning.momentum_term,
                           int32_t(learning.layers.size()), learning.layers.data());
  if (!network.Construction_Error().empty() || passes < 1) return;
  const TrainingResult training = Train(network, patterns, learning.Outputs(), learning.tolerance,
                                        std::min(passes, kFuzzPasses));
  if (!training.error.empty() && !patterns.empty()) {
    Fail("checked patterns were refused by the training");
  }
}

// The network every fuzzed 'thin' is run through: 3 inputs, 2 hidden nodes, 2 outputs.
Cogitron_Network& ThinkingNetwork() {
  static Cogitron_Network* network = [] {
    std::srand(1);
    const int32_t layers[] = {3, 2, 2};
    return new Cogitron_Network(0.45, 0.9, 3, layers);
  }();
  return *network;
}

// A 'thin' through ThinkProcess's checks and its answer.
void ThinkChecks(const platform::Message& request) {
  const platform::Result<protocol::ThinkRequest> decoded = protocol::DecodeThinkRequest(request);
  if (!decoded.ok()) {
    if (decoded.status().code() != platform::B_NAME_NOT_FOUND) Fail("a 'thin' refused at once");
    return;
  }
  const protocol::ThinkRequest& thinking = *decoded;
  (void)platform::IsApplicationSignature(thinking.Target());

  Cogitron_Network& network = ThinkingNetwork();
  const int32_t inputs = network.Recup_NombreNeur_Dans_Couche(0);
  const int32_t outputs = network.Recup_NombreNeur_Dans_Couche(network.Recup_Nombre_Couche() - 1);
  if (const platform::Status refused = protocol::CheckThinkInputs(thinking); !refused.ok()) {
    return CheckRefusal(refused);
  }
  const int32_t vectors = int32_t(thinking.inputs.size());
  int32_t items = 0;
  if (request.GetInfo(protocol::FIELD_INPUT_VALUES, nullptr, &items) != platform::B_OK ||
      items != vectors) {
    Fail("the decoded vectors are not as many as the request's items");
  }
  const size_t expected = protocol::ThinkAnswerSize(vectors, inputs, outputs);
  if (!server::AnswerCanTravel(expected)) return;

  protocol::ThinkAnswerWriter result(inputs, outputs);
  std::vector<double> values;
  std::vector<double> thought(static_cast<size_t>(outputs));
  for (int32_t k = 0; k < vectors; ++k) {
    const std::span<const double> sent = thinking.inputs[size_t(k)];
    if (const platform::Status refused = protocol::CheckThinkInputWidth(sent, inputs);
        !refused.ok()) {
      return CheckRefusal(refused);
    }
    values.assign(sent.begin(), sent.begin() + inputs);
    const Configuration pattern(inputs, outputs, k + 1, values.data());
    network.MAJ_Valeur(&pattern);
    network.Run(0);
    for (int32_t j = 0; j < outputs; ++j) thought[size_t(j)] = network.Recup_Valeur(j);
    result.Add(values, thought);
  }
  const platform::Message answer = result.Finish();
  if (answer.Flatten().size() != expected) Fail("a 'thok' is not the size the server expected");
  if (!protocol::DecodeThinkAnswer(answer, size_t(vectors)).ok()) {
    Fail("a 'thok' the server built does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Message request;
  if (platform::Message::Unflatten({reinterpret_cast<const std::byte*>(data), size}, &request) !=
      platform::B_OK) {
    return 0;
  }
  // The memory a request is counted for covers at least its items: never less than a quarter
  // of the bytes it came in (an empty item travels as 4 bytes).
  if (server::HeldBytesOf(request) < size / 4) Fail("a request counts less memory than it holds");
  if (request.what == protocol::MSG_LEARN) LearnChecks(request);
  if (request.what == protocol::MSG_THINK) ThinkChecks(request);
  return 0;
}

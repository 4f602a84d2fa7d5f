#include "trainer/requests.h"

#include <span>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace trainer {
namespace {

std::vector<double> InputsOf(const typing::PatternBook::Row& row, int32_t inputs) {
  return typing::ToNetworkInput(std::span<const int32_t>(row.data(), size_t(inputs)));
}

}  // namespace

platform::Message BuildLearnRequest(const typing::PatternBook& book, int32_t inputs) {
  protocol::LearnRequest request;
  request.learning_rate = kLearningRate;
  request.momentum_term = kMomentumTerm;
  request.tolerance = kTolerance;
  request.owner = protocol::CLAVITO_SIG;
  request.layers = {inputs, inputs / 2, 1};
  for (int32_t r = 0; r < book.Scheme(); ++r) {
    const auto& row = book.LearningRow(r);
    request.inputs.push_back(InputsOf(row, inputs));
    request.outputs.push_back({double(row[size_t(inputs)])});
  }
  platform::Message message(protocol::MSG_LEARN);
  protocol::EncodeLearnRequest(request, &message);
  return message;
}

platform::Message BuildTestRequest(const typing::PatternBook& book, int32_t inputs) {
  protocol::ThinkRequest request;
  request.owner = protocol::CLAVITO_SIG;
  request.generation = 0;
  request.inputs.push_back(InputsOf(book.TestSlot(), inputs));
  platform::Message message(protocol::MSG_THINK);
  protocol::EncodeThinkRequest(request, &message);
  return message;
}

}  // namespace trainer

#include "trainer/requests.h"

#include <span>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace trainer {
namespace {

// Takes only the first values of the row; the flag stored right behind them must not reach the
// network as an input.
std::vector<double> InputsOf(const typing::PatternBook::Row& row, int32_t inputs) {
  return typing::ToNetworkInput(std::span<const int32_t>(row.data(), size_t(inputs)));
}

}  // namespace

platform::Result<platform::Message> BuildLearnRequest(const typing::PatternBook& book,
                                                      int32_t inputs) {
  std::vector<std::vector<double>> patterns;
  std::vector<double> targets;
  for (int32_t r = 0; r < book.Scheme(); ++r) {
    const auto& row = book.LearningRow(r);
    patterns.push_back(InputsOf(row, inputs));
    targets.push_back(double(row[size_t(inputs)]));
  }
  return protocol::EncodeTrainerLearning({inputs, inputs / 2, 1}, std::move(patterns), targets);
}

platform::Result<platform::Message> BuildTestRequest(const typing::PatternBook& book,
                                                     int32_t inputs) {
  return protocol::EncodeTrainerThink(std::nullopt, 0, InputsOf(book.TestSlot(), inputs));
}

}  // namespace trainer

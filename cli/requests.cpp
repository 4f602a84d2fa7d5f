#include "cli/requests.h"

#include "cli/numbers.h"
#include "protocol/codec.h"

namespace cli {

using platform::Message;
using platform::status_t;

platform::Result<Message> BuildLearnRequest(const LearnOptions& options,
                                            const std::vector<Configuration>& patterns,
                                            const std::string& owner) {
  protocol::LearnRequest learning;
  learning.learning_rate = options.learningRate;
  learning.momentum_term = options.momentum;
  learning.tolerance = options.tolerance;
  learning.owner = owner;
  learning.layers = options.layers;
  learning.inputs.reserve(patterns.size());
  learning.outputs.reserve(patterns.size());
  for (const Configuration& pattern : patterns) {
    std::vector<double>& inputs = learning.inputs.emplace_back(size_t(pattern.In_Size()));
    for (int i = 0; i < pattern.In_Size(); ++i) inputs[size_t(i)] = pattern.In(i);
    std::vector<double>& outputs = learning.outputs.emplace_back(size_t(pattern.Out_Size()));
    for (int i = 0; i < pattern.Out_Size(); ++i) outputs[size_t(i)] = pattern.Out(i);
  }
  return protocol::EncodeLearnRequest(learning);
}

platform::Result<Message> BuildThinkRequest(const std::string& owner, const std::string& receiver,
                                            int32_t generation,
                                            const std::vector<InputVector>& vectors) {
  protocol::ThinkRequest thinking;
  thinking.owner = owner;
  thinking.receiver = receiver;
  thinking.generation = generation;
  for (const InputVector& vector : vectors) thinking.inputs.push_back(vector.values);
  return protocol::EncodeThinkRequest(thinking);
}

// The outputs 0.5 and 0.25 with threshold 0.5 give 0.5, 0.25 and "refuse", since the first output
// must be strictly above the threshold. No outputs also means "refuse". The line has no newline at
// its end.
std::string FormatThinkLine(const std::vector<double>& outputs, std::optional<double> threshold) {
  std::string line;
  for (size_t j = 0; j < outputs.size(); ++j) {
    if (j > 0) line += '\t';
    line += FormatDouble17(outputs[j]);
  }
  if (threshold) {
    const bool accepted = !outputs.empty() && outputs.front() > *threshold;
    line += accepted ? "\taccept" : "\trefuse";
  }
  return line;
}

}  // namespace cli

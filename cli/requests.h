#pragma once
// The messages cogitron-cli exchanges with the server: the learning and thinking requests it
// builds, and the answers it reads.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/pattern_reader.h"
#include "cli/vector_reader.h"
#include "platform/message.h"

namespace cli {

// 'less' with the fields in the order the trainer adds them: learning_rate, momentum_term,
// tolerance, signature_app = owner, one neurons_in_layer item per layer, then per pattern its
// input vector and its output vector, each one fixed-size B_DOUBLE_TYPE item of N × 8 bytes.
platform::status_t BuildLearnRequest(const LearnOptions& options,
                                     const std::vector<Configuration>& patterns,
                                     const std::string& owner, platform::Message* request);

// 'thin' for the network of `owner` and `generation`, answered to `receiver`; one fixed-size
// B_DOUBLE_TYPE item per input vector.
platform::status_t BuildThinkRequest(const std::string& owner, const std::string& receiver,
                                     int32_t generation, const std::vector<InputVector>& vectors,
                                     platform::Message* request);

// The outputs of a 'thok', one row per input vector.
struct ThinkAnswer {
  int32_t inputCount = 0;   // input layer size of the network that answered
  int32_t outputCount = 0;  // output layer size
  std::vector<std::vector<double>> outputs;
};

// Reads a 'thok' that answers `vectorsSent` vectors; gives a reason when it is not one.
std::variant<ThinkAnswer, std::string> ReadThinkAnswer(const platform::Message& answer,
                                                       size_t vectorsSent);

// The "CogitrnErr" text of a 'boko' (a fixed text of its own when the field is missing).
std::string ServerErrorText(const platform::Message& error);

// One output line of think: the outputs with 17 significant digits separated by tabs, and
// with a threshold a last column "accept" (first output above it) or "refuse".
std::string FormatThinkLine(const std::vector<double>& outputs, std::optional<double> threshold);

}  // namespace cli

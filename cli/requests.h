#pragma once
// The requests cogitron-cli sends, built by the protocol's codec from what the CLI read, and
// the lines it prints of the answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/pattern_reader.h"
#include "cli/vector_reader.h"
#include "platform/core/message.h"
#include "platform/core/result.h"

namespace cli {

// 'less' with the fields in the order the trainer adds them: learning_rate, momentum_term,
// tolerance, signature_app = owner, one neurons_in_layer item per layer, then per pattern its
// input vector and its output vector, each one fixed-size B_DOUBLE_TYPE item of N × 8 bytes.
// Fails with the encoder's status when the request cannot be built.
platform::Result<platform::Message> BuildLearnRequest(const LearnOptions& options,
                                                      const std::vector<Configuration>& patterns,
                                                      const std::string& owner);

// 'thin' for the network of `owner` and `generation`, answered to `receiver`; one fixed-size
// B_DOUBLE_TYPE item per input vector.
platform::Result<platform::Message> BuildThinkRequest(const std::string& owner,
                                                      const std::string& receiver,
                                                      int32_t generation,
                                                      const std::vector<InputVector>& vectors);

// One output line of think: the outputs with 17 significant digits separated by tabs, and
// with a threshold a last column "accept" (first output above it) or "refuse".
std::string FormatThinkLine(const std::vector<double>& outputs, std::optional<double> threshold);

}  // namespace cli

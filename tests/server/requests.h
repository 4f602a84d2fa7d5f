#pragma once
// Requests as the clients build them, and readers of the server's answers.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/message.h"

namespace server_test {

using Vector = std::vector<double>;

struct Pattern {
  Vector inputs;
  Vector outputs;
};

struct LearnParameters {
  double learningRate = 0.45;
  double momentum = 0.9;
  double tolerance = 0.25;
};

// A 'less' request with the fields in the trainer's order: learning_rate, momentum_term,
// tolerance, signature_app, the layer sizes, then each pattern's input and output vector.
platform::Message LearnRequest(const std::string& owner, const std::vector<int32_t>& layers,
                               const std::vector<Pattern>& patterns,
                               const LearnParameters& parameters = {});

// Patterns that a network of `inputs` inputs and one output learns in a few passes.
std::vector<Pattern> EasyPatterns(int inputs, int count = 4);
// Four patterns that a 2-3-1 network learns within a tolerance of 0.1 from every seed of the
// initial weights (learning_seeds_test.cpp): small inputs answer kSmallLow, large ones
// kSmallHigh (`swapped` exchanges the targets).
inline constexpr double kSmallLow = 0.3;
inline constexpr double kSmallHigh = 0.7;
std::vector<Pattern> SmallPatterns(bool swapped = false);
// Two patterns with the same inputs and opposite targets: they never both pass.
std::vector<Pattern> ContradictoryPatterns(int inputs, int copies = 1);

// A 'thin' request; `client` and `generation` are left out when not given.
platform::Message ThinkRequest(const std::string& owner, const std::vector<Vector>& vectors,
                               std::optional<std::string> client = std::nullopt,
                               std::optional<int32_t> generation = std::nullopt);

// Adds one vector as one fixed-size double item, as the clients do.
void AddVector(platform::Message& message, const char* field, const Vector& values);

// "CogitrnErr" of a 'boko', or an empty string for any other message.
std::string ErrorText(const platform::Message& message);
// Every double item of `field`.
std::vector<double> Doubles(const platform::Message& message, const char* field);
int32_t Int32(const platform::Message& message, const char* field);
// Four-character text of a message code, for failure output.
std::string Code(uint32_t what);

}  // namespace server_test

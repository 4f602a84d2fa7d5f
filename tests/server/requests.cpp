/*
 * Builds the learn and think messages that the tests send to the server, makes pattern sets of
 * known difficulty, and reads values back out of the answers. Both request builders fill a plain
 * struct and leave the wire layout to the protocol's encoder. A request that the encoder refuses
 * fails the running test and comes back as an empty message.
 */
#include "requests.h"

#include <gtest/gtest.h>

#include "protocol/codec.h"
#include "protocol/protocol.h"

namespace server_test {

// The byte count covers the whole vector, so two values become one item of 16 bytes, not two items
// of 8.
void AddVector(platform::Message& message, const char* field, const Vector& values) {
  message.AddData(field, platform::B_DOUBLE_TYPE, values.data(), values.size() * sizeof(double),
                  true);
}

platform::Message LearnRequest(const std::string& owner, const std::vector<int32_t>& layers,
                               const std::vector<Pattern>& patterns,
                               const LearnParameters& parameters) {
  protocol::LearnRequest learning;
  learning.learning_rate = parameters.learningRate;
  learning.momentum_term = parameters.momentum;
  learning.tolerance = parameters.tolerance;
  learning.owner = owner;
  learning.layers = layers;
  for (const Pattern& pattern : patterns) {
    learning.inputs.push_back(pattern.inputs);
    learning.outputs.push_back(pattern.outputs);
  }
  platform::Result<platform::Message> request = protocol::EncodeLearnRequest(learning);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must return
  // a message.
  EXPECT_TRUE(request.ok());
  return request.ok() ? std::move(request).value() : platform::Message();
}

std::vector<Pattern> EasyPatterns(int inputs, int count) {
  // Half the patterns have small inputs and target 0.3, half large inputs and target 0.7:
  // with the default tolerance every starting weight reaches them within a few dozen passes.
  std::vector<Pattern> patterns;
  for (int k = 0; k < count; ++k) {
    bool high = k % 2 == 1;
    Vector in(size_t(inputs), high ? 0.9 : 0.1);
    // The nudge grows with k, which keeps patterns of the same half distinct. With two inputs, k =
    // 3 gives {0.9, 0.93} and target 0.7. `inputs` must be at least 1, or the remainder divides by
    // zero.
    in[size_t(k) % in.size()] += 0.01 * k;
    patterns.push_back({in, {high ? 0.7 : 0.3}});
  }
  return patterns;
}

std::vector<Pattern> SmallPatterns(bool swapped) {
  // Only the targets trade places: swapped, {0.1, 0.15} is to answer 0.7 instead of 0.3.
  const double low = swapped ? kSmallHigh : kSmallLow;
  const double high = swapped ? kSmallLow : kSmallHigh;
  return {{{0.1, 0.15}, {low}}, {{0.9, 0.85}, {high}}, {{0.15, 0.1}, {low}}, {{0.85, 0.9}, {high}}};
}

// Equal inputs give one output, which lies at least 0.5 from one of the targets 0 and 1.
std::vector<Pattern> ContradictoryPatterns(int inputs, int copies) {
  std::vector<Pattern> patterns;
  for (int c = 0; c < copies; ++c) {
    patterns.push_back({Vector(size_t(inputs), 0.5), {0.0}});
    patterns.push_back({Vector(size_t(inputs), 0.5), {1.0}});
  }
  return patterns;
}

platform::Message ThinkRequest(const std::string& owner, const std::vector<Vector>& vectors,
                               std::optional<std::string> client,
                               std::optional<int32_t> generation) {
  protocol::ThinkRequest thinking;
  thinking.owner = owner;
  thinking.receiver = std::move(client);
  thinking.generation = generation;
  thinking.inputs = vectors;
  platform::Result<platform::Message> request = protocol::EncodeThinkRequest(thinking);
  EXPECT_TRUE(request.ok());
  return request.ok() ? std::move(request).value() : platform::Message();
}

std::string ErrorText(const platform::Message& message) {
  return message.what == protocol::MSG_ERROR ? protocol::ErrorText(message) : std::string();
}

std::vector<double> Doubles(const platform::Message& message, const char* field) {
  std::vector<double> values;
  double value = 0;
  // The first index without a double ends the loop, so an absent field gives an empty vector.
  for (int32_t i = 0; message.FindDouble(field, i, &value) == platform::B_OK; ++i) {
    values.push_back(value);
  }
  return values;
}

int32_t Int32(const platform::Message& message, const char* field) {
  // Preset so that a lookup that stores nothing gives -999, not an indeterminate value.
  int32_t value = -999;
  message.FindInt32(field, &value);
  return value;
}

std::string Code(uint32_t what) {
  std::string code;
  // Highest byte first: 0x6c657373 reads "less".
  for (int shift = 24; shift >= 0; shift -= 8) code += char((what >> shift) & 0xff);
  return code;
}

}  // namespace server_test

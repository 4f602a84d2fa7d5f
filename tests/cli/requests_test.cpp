/*
 * Checks the messages of cogitron-cli in memory, with no bus and no server. Requests are built
 * from options and vectors and then read back field by field; answers are made by hand and given
 * to the protocol's decoder. The two directions are laid out differently: a request carries each
 * vector as one item of raw doubles, while an answer carries single doubles that are split by the
 * counts sent with them.
 */
#include "cli/requests.h"

#include <gtest/gtest.h>

#include <cstring>

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "tests/platform/result_testing.h"

namespace cli {
namespace {

using platform::B_OK;
using platform::Message;

// Copies one item out as doubles, the count coming from its size: 16 bytes give 2 values. The
// bytes are copied with memcpy because nothing promises that they are aligned for double.
// EXPECT_EQ is used since ASSERT_EQ cannot stand in a function that returns a value.
std::vector<double> VectorItem(const Message& message, const char* field, int32_t index) {
  std::span<const std::byte> data;
  EXPECT_EQ(message.FindData(field, platform::B_DOUBLE_TYPE, index, &data), B_OK);
  std::vector<double> values(data.size() / sizeof(double));
  std::memcpy(values.data(), data.data(), values.size() * sizeof(double));
  return values;
}

TEST(LearnRequest, CarriesTheFieldsInTheTrainersOrderWithOneItemPerVector) {
  LearnOptions options;
  options.layers = {2, 3, 1};
  // The three rates differ, so that two swapped fields would be noticed; they are also exact
  // binary fractions.
  options.learningRate = 0.5;
  options.momentum = 0.25;
  options.tolerance = 0.125;
  const double in1[] = {0.1, 0.2}, out1[] = {1.0}, in2[] = {0.3, 0.4}, out2[] = {0.0};
  // The numbers 7 and 9 are not item indexes: the vectors are still found at items 0 and 1 below.
  const std::vector<Configuration> patterns = {Configuration(2, 1, 7, in1, out1),
                                               Configuration(2, 1, 9, in2, out2)};
  Message request;
  ASSERT_OK_AND_ASSIGN(request, BuildLearnRequest(options, patterns, "application/x-owner"));
  EXPECT_EQ(request.what, protocol::MSG_LEARN);
  // The names are spelled out instead of taken from the protocol's constants, so a changed
  // constant fails here.
  const std::vector<std::string> order = {"learning_rate", "momentum_term", "tolerance",
                                          "signature_app", "neurons_in_layer", "input_values",
                                          "output_values"};
  // The exact count also catches an additional field, and it keeps the indexes of the loop below
  // in range.
  ASSERT_EQ(request.CountFields(), int32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(request.FieldName(int32_t(i)), order[i]);

  double value = 0;
  std::string owner;
  EXPECT_EQ(request.FindDouble("learning_rate", &value), B_OK);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(request.FindDouble("momentum_term", &value), B_OK);
  EXPECT_EQ(value, 0.25);
  EXPECT_EQ(request.FindDouble("tolerance", &value), B_OK);
  EXPECT_EQ(value, 0.125);
  EXPECT_EQ(request.FindString("signature_app", &owner), B_OK);
  EXPECT_EQ(owner, "application/x-owner");
  platform::type_code type = 0;
  int32_t count = 0;
  ASSERT_EQ(request.GetInfo("neurons_in_layer", &type, &count), B_OK);
  EXPECT_EQ(type, platform::B_INT32_TYPE);
  ASSERT_EQ(count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    int32_t size = 0;
    EXPECT_EQ(request.FindInt32("neurons_in_layer", i, &size), B_OK);
    EXPECT_EQ(size, options.layers[size_t(i)]);
  }
  for (const char* field : {"input_values", "output_values"}) {
    ASSERT_EQ(request.GetInfo(field, &type, &count), B_OK);
    EXPECT_EQ(type, platform::B_DOUBLE_TYPE);
    // Two patterns make two items, although the inputs hold four numbers in total: a vector is
    // never spread over several items.
    EXPECT_EQ(count, 2) << field;
  }
  EXPECT_EQ(VectorItem(request, "input_values", 0), (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(VectorItem(request, "input_values", 1), (std::vector<double>{0.3, 0.4}));
  EXPECT_EQ(VectorItem(request, "output_values", 0), (std::vector<double>{1.0}));
  EXPECT_EQ(VectorItem(request, "output_values", 1), (std::vector<double>{0.0}));
}

TEST(ThinkRequest, NamesOwnerReceiverAndGenerationWithOneItemPerVector) {
  // The leading 1 and 3 do not decide the position either; the second vector becomes item 1.
  const std::vector<InputVector> vectors = {{1, {0.5, 0.25, 1.0}}, {3, {0.0, -1.0, 2.0}}};
  Message request;
  // A negative generation must arrive unchanged, neither refused nor clamped to zero.
  ASSERT_OK_AND_ASSIGN(request, BuildThinkRequest("application/x-owner", protocol::COGITRON_CLI_SIG, -2, vectors));
  EXPECT_EQ(request.what, protocol::MSG_THINK);
  std::string text;
  EXPECT_EQ(request.FindString("signature_app", &text), B_OK);
  EXPECT_EQ(text, "application/x-owner");
  EXPECT_EQ(request.FindString("signature_app_client", &text), B_OK);
  EXPECT_EQ(text, protocol::COGITRON_CLI_SIG);
  int32_t generation = 0;
  EXPECT_EQ(request.FindInt32("generation", &generation), B_OK);
  EXPECT_EQ(generation, -2);
  platform::type_code type = 0;
  int32_t count = 0;
  ASSERT_EQ(request.GetInfo("input_values", &type, &count), B_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(VectorItem(request, "input_values", 0), vectors[0].values);
  EXPECT_EQ(VectorItem(request, "input_values", 1), vectors[1].values);
}

// A 'thok' as the server sends it, for `vectors` vectors of a network with 2 inputs.
Message ThinkResult(int32_t vectors, int32_t outputs, int32_t thoughts) {
  // The three counts are independent, so that answers that contradict themselves can be made too.
  // A consistent one has `thoughts` equal to `vectors` times `outputs`. The outputs rise by 0.125,
  // which shows where each of them ends up.
  Message answer(protocol::MSG_THINK_OK);
  for (int32_t i = 0; i < thoughts; ++i) {
    answer.AddDouble(protocol::FIELD_YOU_SEND, 0.0);
    answer.AddDouble(protocol::FIELD_I_THINK, 0.125 * (i + 1));
  }
  answer.AddInt32(protocol::FIELD_NUMBER_SCHEME, vectors);
  answer.AddInt32(protocol::FIELD_INPUT_NEURONS, 2);
  answer.AddInt32(protocol::FIELD_OUTPUT_NEURONS, outputs);
  return answer;
}

TEST(ThinkAnswerReading, SplitsTheOutputsPerVector) {
  // Six outputs for 2 vectors of 3 each: the first vector gets 0.125 to 0.375, the second 0.5 to
  // 0.75.
  auto read = protocol::DecodeThinkAnswer(ThinkResult(2, 3, 6), 2);
  ASSERT_TRUE(read.ok()) << read.status().message();
  const protocol::ThinkAnswer& answer = *read;
  EXPECT_EQ(answer.inputCount, 2);
  EXPECT_EQ(answer.outputCount, 3);
  ASSERT_EQ(answer.outputs.size(), 2u);
  EXPECT_EQ(answer.outputs[0], (std::vector<double>{0.125, 0.25, 0.375}));
  EXPECT_EQ(answer.outputs[1], (std::vector<double>{0.5, 0.625, 0.75}));
}

TEST(ThinkAnswerReading, RefusesAnswersThatDoNotFitTheRequest) {
  // In turn: one vector answered where two were asked; 3 outputs where 2 vectors of 2 need 4; a
  // network with no outputs; an answer with no fields at all.
  EXPECT_FALSE(protocol::DecodeThinkAnswer(ThinkResult(1, 1, 1), 2).ok());
  EXPECT_FALSE(protocol::DecodeThinkAnswer(ThinkResult(2, 2, 3), 2).ok());
  EXPECT_FALSE(protocol::DecodeThinkAnswer(ThinkResult(1, 0, 1), 1).ok());
  EXPECT_FALSE(protocol::DecodeThinkAnswer(Message(protocol::MSG_THINK_OK), 1).ok());
}

TEST(ServerError, PassesTheServersTextThrough) {
  Message error(protocol::MSG_ERROR);
  error.AddString(protocol::FIELD_COGITRN_ERR, protocol::ERR_ENTRY_NOT_FOUND);
  EXPECT_EQ(protocol::ErrorText(error), "Entry of NetworkFile Not Found");
  // An error without a text still gives some text, so that the user is not shown an empty message.
  EXPECT_FALSE(protocol::ErrorText(Message(protocol::MSG_ERROR)).empty());
}

}  // namespace
}  // namespace cli

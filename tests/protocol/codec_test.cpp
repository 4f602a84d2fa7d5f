// The codec: what a client encodes, the server decodes to the same values; the 'thok' the
// server writes, a client reads back per vector.
#include "protocol/codec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "protocol/protocol.h"

namespace protocol {
namespace {

using platform::B_BAD_VALUE;
using platform::B_OK;
using platform::Message;

LearnRequest TwoPatterns() {
  LearnRequest request;
  request.learning_rate = 0.45;
  request.momentum_term = 0.9;
  request.tolerance = 0.01;
  request.owner = CLAVITO_SIG;
  request.layers = {3, 2, 1};
  request.inputs = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
  request.outputs = {{1.0}, {0.0}};
  return request;
}

TEST(LearnRequestCodec, WhatIsEncodedDecodesToTheSameRequest) {
  const LearnRequest sent = TwoPatterns();
  Message message;
  ASSERT_EQ(EncodeLearnRequest(sent, &message), B_OK);
  EXPECT_EQ(RequestOwner(message), sent.owner);

  LearnRequest read;
  int32_t patterns = 0;
  ASSERT_EQ(DecodeLearnParameters(message, &read, &patterns), nullptr);
  EXPECT_EQ(patterns, 2);
  ASSERT_EQ(DecodeLearnPatterns(message, patterns, &read), nullptr);
  EXPECT_EQ(read.learning_rate, sent.learning_rate);
  EXPECT_EQ(read.momentum_term, sent.momentum_term);
  EXPECT_EQ(read.tolerance, sent.tolerance);
  EXPECT_EQ(read.layers, sent.layers);
  EXPECT_EQ(read.inputs, sent.inputs);
  EXPECT_EQ(read.outputs, sent.outputs);
}

TEST(LearnRequestCodec, VectorsAreReadToTheirLayersAndRefusedWhenShorter) {
  LearnRequest longer = TwoPatterns();
  longer.inputs = {{0.1, 0.2, 0.3, 9.0}, {0.4, 0.5, 0.6, 9.0}};
  Message message;
  ASSERT_EQ(EncodeLearnRequest(longer, &message), B_OK);
  LearnRequest read;
  int32_t patterns = 0;
  ASSERT_EQ(DecodeLearnParameters(message, &read, &patterns), nullptr);
  ASSERT_EQ(DecodeLearnPatterns(message, patterns, &read), nullptr);
  EXPECT_EQ(read.inputs, TwoPatterns().inputs) << "the first N_in values of each item";

  LearnRequest shorter = TwoPatterns();
  shorter.inputs = {{0.1, 0.2}, {0.4, 0.5}};
  ASSERT_EQ(EncodeLearnRequest(shorter, &message), B_OK);
  ASSERT_EQ(DecodeLearnParameters(message, &read, &patterns), nullptr);
  EXPECT_STREQ(DecodeLearnPatterns(message, patterns, &read), ERR_VECTOR_TOO_SHORT);
}

TEST(LearnRequestCodec, VectorsOfOneFieldMustShareTheirLength) {
  LearnRequest mixed = TwoPatterns();
  mixed.inputs[1].push_back(0.7);
  Message message(MSG_THINK);
  EXPECT_EQ(EncodeLearnRequest(mixed, &message), B_BAD_VALUE);
  EXPECT_EQ(message.what, MSG_THINK) << "left untouched";
  LearnRequest uneven = TwoPatterns();
  uneven.outputs.pop_back();
  EXPECT_EQ(EncodeLearnRequest(uneven, &message), B_BAD_VALUE);
}

TEST(ThinkRequestCodec, AddressAndVectorsReadBackAndMissingFieldsTakeTheirDefaults) {
  ThinkRequest sent;
  sent.owner = CLAVITO_SIG;
  sent.receiver = SCRIBIO_SIG;
  sent.generation = -2;
  sent.inputs = {{0.5, 0.25}, {1.0, 2.0}};
  Message message;
  ASSERT_EQ(EncodeThinkRequest(sent, &message), B_OK);
  EXPECT_EQ(message.FieldName(0), FIELD_SIGNATURE_APP);
  EXPECT_EQ(message.FieldName(1), FIELD_SIGNATURE_APP_CLIENT);
  EXPECT_EQ(message.FieldName(2), FIELD_GENERATION);
  EXPECT_EQ(message.FieldName(3), FIELD_INPUT_VALUES);

  ThinkRequest read;
  ASSERT_TRUE(DecodeThinkAddress(message, &read));
  EXPECT_EQ(read.owner, sent.owner);
  EXPECT_EQ(read.Target(), SCRIBIO_SIG);
  EXPECT_EQ(read.generation, -2);
  ASSERT_EQ(CountThinkInputs(message), 2);
  std::vector<double> values;
  ASSERT_EQ(DecodeThinkInput(message, 1, 2, &values), nullptr);
  EXPECT_EQ(values, sent.inputs[1]);
  EXPECT_STREQ(DecodeThinkInput(message, 1, 3, &values), ERR_THINK_VECTOR_TOO_SHORT);
  EXPECT_STREQ(DecodeThinkInput(message, 2, 2, &values), ERR_THINK_INPUT_VALUES);

  ThinkRequest trainer;
  trainer.owner = CLAVITO_SIG;
  trainer.generation.reset();
  trainer.inputs = {{0.5}};
  ASSERT_EQ(EncodeThinkRequest(trainer, &message), B_OK);
  EXPECT_FALSE(message.HasField(FIELD_SIGNATURE_APP_CLIENT));
  EXPECT_FALSE(message.HasField(FIELD_GENERATION));
  ASSERT_TRUE(DecodeThinkAddress(message, &read));
  EXPECT_EQ(read.Target(), CLAVITO_SIG) << "no receiver: the owner";
  EXPECT_EQ(read.generation, 0) << "no generation: the newest";
  EXPECT_FALSE(DecodeThinkAddress(Message(MSG_THINK), &read)) << "no owner";
  EXPECT_EQ(CountThinkInputs(Message(MSG_THINK)), std::nullopt);
}

TEST(ThinkAnswerCodec, TheWrittenAnswerIsReadBackVectorByVector) {
  ThinkAnswerWriter writer(2, 2);
  writer.Add(std::vector<double>{0.1, 0.2}, std::vector<double>{0.9, 0.8});
  writer.Add(std::vector<double>{0.3, 0.4}, std::vector<double>{0.7, 0.6});
  const Message answer = writer.Finish();
  EXPECT_EQ(answer.what, MSG_THINK_OK);
  const std::vector<std::string> order = {FIELD_YOU_SEND, FIELD_I_THINK, FIELD_NUMBER_SCHEME,
                                          FIELD_INPUT_NEURONS, FIELD_OUTPUT_NEURONS};
  ASSERT_EQ(answer.CountFields(), int32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(answer.FieldName(int32_t(i)), order[i]);
  double youSend = 0;
  EXPECT_EQ(answer.FindDouble(FIELD_YOU_SEND, 3, &youSend), B_OK);
  EXPECT_EQ(youSend, 0.4);

  auto read = DecodeThinkAnswer(answer, 2);
  ASSERT_TRUE(std::holds_alternative<ThinkAnswer>(read)) << std::get<std::string>(read);
  const ThinkAnswer& thought = std::get<ThinkAnswer>(read);
  EXPECT_EQ(thought.inputCount, 2);
  EXPECT_EQ(thought.outputCount, 2);
  EXPECT_EQ(thought.outputs, (std::vector<std::vector<double>>{{0.9, 0.8}, {0.7, 0.6}}));
}

TEST(ThinkAnswerCodec, AnAnswerEchoesOnlyTheVectorsItsRequestSent) {
  const std::vector<std::vector<double>> sent = {{0.1, 0.2, 0.5}, {0.3, 0.4, 0.6}};
  // The server echoes the inputs it used: the first two of each sent vector here.
  ThinkAnswerWriter writer(2, 1);
  writer.Add(std::vector<double>{0.1, 0.2}, std::vector<double>{0.9});
  writer.Add(std::vector<double>{0.3, 0.4}, std::vector<double>{0.7});
  const Message answer = writer.Finish();
  struct Case {
    const char* name;
    std::vector<std::vector<double>> sent;
    bool echoes;
  };
  const Case cases[] = {
      {"the vectors sent", sent, true},
      {"one value differs in its last bit", {{0.1, std::nextafter(0.2, 1.0), 0.5}, sent[1]}, false},
      {"another vector", {sent[0], {0.3, 0.5, 0.6}}, false},
      {"fewer vectors", {sent[0]}, false},
      {"more vectors", {sent[0], sent[1], sent[1]}, false},
      {"a vector shorter than the echo", {{0.1}, sent[1]}, false},
      {"nothing sent", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(EchoesInputs(answer, c.sent), c.echoes) << c.name;

  Message noEcho(MSG_THINK_OK);
  noEcho.AddDouble(FIELD_I_THINK, 0.95);
  noEcho.AddInt32(FIELD_NUMBER_SCHEME, 1);
  noEcho.AddInt32(FIELD_INPUT_NEURONS, 2);
  noEcho.AddInt32(FIELD_OUTPUT_NEURONS, 1);
  const std::vector<std::vector<double>> two = {{0.1, 0.2}};
  EXPECT_FALSE(EchoesInputs(noEcho, two)) << "an answer without \"YouSend\"";
}

TEST(ThinkRequestCodec, ThinkVectorsGivesEveryVectorWhole) {
  ThinkRequest request;
  request.owner = "application/x-vnd.test";
  request.inputs = {{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}};
  Message thin;
  ASSERT_EQ(EncodeThinkRequest(request, &thin), B_OK);
  EXPECT_EQ(ThinkVectors(thin), request.inputs);
  EXPECT_TRUE(ThinkVectors(Message(MSG_THINK)).empty());
}

TEST(TrainerRequests, EveryThinAndLessOfTheTrainersNetworkComesFromOneEncoder) {
  Message thin;
  ASSERT_EQ(EncodeTrainerThink(std::string("application/x-vnd.receiver"), {0.8, 1.2}, &thin), B_OK);
  ThinkRequest read;
  ASSERT_TRUE(DecodeThinkAddress(thin, &read));
  EXPECT_EQ(read.owner, CLAVITO_SIG);
  EXPECT_EQ(read.receiver, std::optional<std::string>("application/x-vnd.receiver"));
  EXPECT_EQ(read.generation, 0);
  EXPECT_EQ(ThinkVectors(thin), (std::vector<std::vector<double>>{{0.8, 1.2}}));
  Message own;
  ASSERT_EQ(EncodeTrainerThink(std::nullopt, {0.5}, &own), B_OK);
  ASSERT_TRUE(DecodeThinkAddress(own, &read));
  EXPECT_FALSE(read.receiver.has_value()) << "the trainer's own test names no receiver";
  Message untouched(MSG_THINK);
  EXPECT_EQ(EncodeTrainerThink(std::nullopt, {}, &untouched), B_BAD_VALUE);
  EXPECT_EQ(untouched.CountFields(), 0);

  Message less;
  ASSERT_EQ(EncodeTrainerLearning({2, 1, 1}, {{0.1, 0.2}, {0.3, 0.4}}, {1.0, 0.0}, &less), B_OK);
  LearnRequest learning;
  int32_t patterns = 0;
  ASSERT_EQ(DecodeLearnParameters(less, &learning, &patterns), nullptr);
  EXPECT_EQ(learning.learning_rate, 0.45);
  EXPECT_EQ(learning.momentum_term, 0.9);
  EXPECT_EQ(learning.tolerance, 0.01);
  EXPECT_EQ(RequestOwner(less), std::optional<std::string>(CLAVITO_SIG));
  EXPECT_EQ(patterns, 2);
  Message refused(MSG_LEARN);
  EXPECT_EQ(EncodeTrainerLearning({2, 1, 1}, {{0.1, 0.2}, {0.3}}, {1.0, 0.0}, &refused), B_BAD_VALUE)
      << "vectors of one field differ in length";
  EXPECT_EQ(refused.CountFields(), 0);
}

TEST(AnswerCodec, AcknowledgementLearnedAndErrorCarryTheirFixedFields) {
  const Message ack = EncodeAcknowledgement();
  EXPECT_EQ(ack.what, MSG_ACK);
  EXPECT_TRUE(IsAcknowledged(ack));
  EXPECT_FALSE(IsAcknowledged(Message(MSG_ACK))) << "a reply without GetIt";
  std::string text;
  EXPECT_EQ(ack.FindString(FIELD_GET_IT, &text), B_OK);
  EXPECT_EQ(text, TEXT_GET_IT);

  EXPECT_EQ(EncodeLearned().what, MSG_LEARN_OK);
  EXPECT_EQ(LearnedText(EncodeLearned()), "OK");

  const Message error = EncodeError(ERR_ENTRY_NOT_FOUND);
  EXPECT_EQ(error.what, MSG_ERROR);
  EXPECT_EQ(ErrorText(error), "Entry of NetworkFile Not Found");
}

}  // namespace
}  // namespace protocol

// The codec: what a client encodes, the server decodes to the same values; the 'thok' the
// server writes, a client reads back per vector.
#include "protocol/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "tests/platform/result_testing.h"

namespace protocol {
namespace {

using platform::B_BAD_VALUE;
using platform::B_OK;
using platform::Message;
using platform::Result;
using platform::Status;

// Base request for the learning tests, which copy it and spoil one part. Its sizes agree: layers
// 3, 2, 1 take three inputs and give one output per pattern, and there are two patterns. A change
// here must keep that agreement, and the shape tests below also expect two patterns and a
// tolerance of 0.01.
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

// Doubles are compared with EXPECT_EQ, so a codec that rounded a value on the way would fail here.
TEST(LearnRequestCodec, WhatIsEncodedDecodesToTheSameRequest) {
  const LearnRequest sent = TwoPatterns();
  Message message;
  // The macro expands to several statements and leaves the message as it was on failure. The
  // ASSERT form then ends the test, so an empty message is not decoded.
  ASSERT_OK_AND_ASSIGN(message, EncodeLearnRequest(sent));

  const Result<LearnRequest> read = DecodeLearnRequest(message);
  // Must be an ASSERT: the lines below reach through the Result, which holds no value after a
  // failure.
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(read->owner, sent.owner);
  EXPECT_EQ(read->learning_rate, sent.learning_rate);
  EXPECT_EQ(read->momentum_term, sent.momentum_term);
  EXPECT_EQ(read->tolerance, sent.tolerance);
  EXPECT_EQ(read->layers, sent.layers);
  EXPECT_EQ(read->inputs, sent.inputs);
  EXPECT_EQ(read->outputs, sent.outputs);
}

// The first layer sets how many values of each input vector count. With layers 3, 2, 1 a vector of
// four is cut to three, and a vector of two is refused.
TEST(LearnRequestCodec, VectorsAreReadToTheirLayersAndRefusedWhenShorter) {
  LearnRequest longer = TwoPatterns();
  // Both vectors grow alike, since the encoder refuses a field of mixed lengths. The value 9.0
  // occurs nowhere in the base request, so a value read too far would show in the comparison.
  longer.inputs = {{0.1, 0.2, 0.3, 9.0}, {0.4, 0.5, 0.6, 9.0}};
  Message message;
  ASSERT_OK_AND_ASSIGN(message, EncodeLearnRequest(longer));
  Result<LearnRequest> read = DecodeLearnRequest(message);
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(read->inputs, TwoPatterns().inputs) << "the first N_in values of each item";

  LearnRequest shorter = TwoPatterns();
  // Two values are too few for a first layer of three. The encoder lets this through because the
  // vectors agree with each other, so the refusal comes from the decoder.
  shorter.inputs = {{0.1, 0.2}, {0.4, 0.5}};
  // The macro names its hidden result after the line it stands on, so several uses fit in one
  // scope as long as they are on different lines.
  ASSERT_OK_AND_ASSIGN(message, EncodeLearnRequest(shorter));
  EXPECT_EQ(DecodeLearnRequest(message).status(), Status(B_BAD_VALUE, ERR_VECTOR_TOO_SHORT));
}

// Two rules of the encoder, both answered with B_BAD_VALUE: the vectors of one field have one
// length (here three against four), and there are as many outputs as inputs (here one against
// two).
TEST(LearnRequestCodec, VectorsOfOneFieldMustShareTheirLength) {
  LearnRequest mixed = TwoPatterns();
  mixed.inputs[1].push_back(0.7);
  EXPECT_EQ(EncodeLearnRequest(mixed).status().code(), B_BAD_VALUE);
  LearnRequest uneven = TwoPatterns();
  uneven.outputs.pop_back();
  EXPECT_EQ(EncodeLearnRequest(uneven).status().code(), B_BAD_VALUE);
}

// The first field that fails gives the failure; the check of the shape comes after the
// counts and before the vectors, and sees no vector.
TEST(LearnRequestCodec, TheFirstFailingFieldWinsAndTheShapeIsCheckedBeforeTheVectors) {
  // Gives a valid request less the named fields. It uses the EXPECT form because an ASSERT returns
  // without a value, which a lambda that returns a message cannot do.
  const auto without = [](std::initializer_list<const char*> fields) {
    Message message;
    EXPECT_OK_AND_ASSIGN(message, EncodeLearnRequest(TwoPatterns()));
    for (const char* field : fields) EXPECT_EQ(message.RemoveField(field), B_OK) << field;
    return message;
  };
  // Puts back two items of the wrong type. The count still matches the two outputs, so the type is
  // the one thing left to refuse.
  Message int32Inputs = without({FIELD_INPUT_VALUES});
  for (int k = 0; k < 2; ++k) int32Inputs.AddInt32(FIELD_INPUT_VALUES, k);
  // A text of the test's own, so a refusal by the shape check cannot be mistaken for one of the
  // decoder's failures.
  const Status kRefusedShape(B_BAD_VALUE, "refused shape");
  struct Case {
    const char* name;
    Message message;
    bool refuseShape;
    Status expected;
  };
  // Most rows lack two fields and expect the failure of the one decoded first, which pins the
  // order: owner, learning rate, momentum, tolerance, layers, inputs, outputs. Where the shape is
  // also refused, the missing field must still win. The last two rows share one message: a refused
  // shape hides the wrong vector type, and an accepted shape lets it surface.
  const Case cases[] = {
      {"no owner, nor anything else", Message(MSG_LEARN), false,
       Status(platform::B_NAME_NOT_FOUND, "signature_app not found")},
      {"no owner, no learning_rate", without({FIELD_SIGNATURE_APP, FIELD_LEARNING_RATE}), false,
       Status(platform::B_NAME_NOT_FOUND, "signature_app not found")},
      {"no learning_rate, no momentum_term",
       without({FIELD_LEARNING_RATE, FIELD_MOMENTUM_TERM}), true,
       Status(B_BAD_VALUE, ERR_LEARNING_RATE)},
      {"no momentum_term, no tolerance", without({FIELD_MOMENTUM_TERM, FIELD_TOLERANCE}), true,
       Status(B_BAD_VALUE, ERR_MOMENTUM_TERM)},
      {"no tolerance, no layers", without({FIELD_TOLERANCE, FIELD_NEURONS_IN_LAYER}), true,
       Status(B_BAD_VALUE, ERR_TOLERANCE)},
      {"no layers, no input_values", without({FIELD_NEURONS_IN_LAYER, FIELD_INPUT_VALUES}), true,
       Status(B_BAD_VALUE, ERR_LAYERS)},
      {"no input_values, no output_values", without({FIELD_INPUT_VALUES, FIELD_OUTPUT_VALUES}),
       true, Status(B_BAD_VALUE, ERR_INPUT_VALUES)},
      {"no output_values", without({FIELD_OUTPUT_VALUES}), true,
       Status(B_BAD_VALUE, ERR_OUTPUT_VALUES)},
      {"input_values of int32, and a refused shape", int32Inputs, true, kRefusedShape},
      {"input_values of int32", int32Inputs, false, Status(B_BAD_VALUE, ERR_VECTOR_TYPE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int checks = 0;
    // Called back from within the decoding, once the layers and the pattern count are known. It
    // captures the loop's variables by reference, so it must not outlive this pass.
    const LearnShapeCheck check = [&](const LearnRequest& shape, int32_t patterns) {
      ++checks;
      EXPECT_EQ(patterns, 2);
      EXPECT_EQ(shape.layers, TwoPatterns().layers);
      EXPECT_TRUE(shape.inputs.empty() && shape.outputs.empty()) << "no vector read yet";
      return c.refuseShape ? kRefusedShape : Status();
    };
    // Compares code and text together. Most of these failures share B_BAD_VALUE, so the code alone
    // would not tell which field failed.
    EXPECT_EQ(DecodeLearnRequest(c.message, check).status(), c.expected);
  }
}

// A request with a receiver and a generation comes back unchanged. Without them, Target() falls
// back to the owner and the generation reads as 0. The owner has no such default, and its absence
// is an error.
TEST(ThinkRequestCodec, AddressAndVectorsReadBackAndMissingFieldsTakeTheirDefaults) {
  ThinkRequest sent;
  sent.owner = CLAVITO_SIG;
  sent.receiver = SCRIBIO_SIG;
  sent.generation = -2;
  sent.inputs = {{0.5, 0.25}, {1.0, 2.0}};
  Message message;
  ASSERT_OK_AND_ASSIGN(message, EncodeThinkRequest(sent));
  // Fields are looked up by position here, so a change in the order in which the encoder adds them
  // fails the test.
  EXPECT_EQ(message.FieldName(0), FIELD_SIGNATURE_APP);
  EXPECT_EQ(message.FieldName(1), FIELD_SIGNATURE_APP_CLIENT);
  EXPECT_EQ(message.FieldName(2), FIELD_GENERATION);
  EXPECT_EQ(message.FieldName(3), FIELD_INPUT_VALUES);

  Result<ThinkRequest> read = DecodeThinkRequest(message);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->owner, sent.owner);
  EXPECT_EQ(read->Target(), SCRIBIO_SIG);
  EXPECT_EQ(read->generation, -2);
  EXPECT_EQ(read->inputs, sent.inputs);
  EXPECT_TRUE(CheckThinkInputs(*read).ok());
  // A thinking request carries no layers, so the width to check against comes from the caller.
  // This vector of two values passes for 2 and fails for 3.
  EXPECT_TRUE(CheckThinkInputWidth(read->inputs[1], 2).ok());
  EXPECT_EQ(CheckThinkInputWidth(read->inputs[1], 3),
            Status(B_BAD_VALUE, ERR_THINK_VECTOR_TOO_SHORT));

  ThinkRequest trainer;
  trainer.owner = CLAVITO_SIG;
  // Empties the optional so that no generation field is written. Decoding then gives a held 0, not
  // an empty optional.
  trainer.generation.reset();
  trainer.inputs = {{0.5}};
  ASSERT_OK_AND_ASSIGN(message, EncodeThinkRequest(trainer));
  EXPECT_FALSE(message.HasField(FIELD_SIGNATURE_APP_CLIENT));
  EXPECT_FALSE(message.HasField(FIELD_GENERATION));
  read = DecodeThinkRequest(message);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->Target(), CLAVITO_SIG) << "no receiver: the owner";
  EXPECT_EQ(read->generation, 0) << "no generation: the newest";
  EXPECT_EQ(DecodeThinkRequest(Message(MSG_THINK)).status().code(), platform::B_NAME_NOT_FOUND)
      << "no owner";
}

// A 'thin' whose vectors cannot be read still decodes its address: the server answers it
// only after looking up the owner's network.
TEST(ThinkRequestCodec, VectorsThatCannotBeReadLeaveTheAddressAndARefusalForLater) {
  Message noInputs(MSG_THINK);
  noInputs.AddString(FIELD_SIGNATURE_APP, CLAVITO_SIG);
  noInputs.AddInt32(FIELD_GENERATION, -1);
  // Copied before the item is added, so one message lacks the field and the other has it with the
  // wrong type.
  Message int32Inputs = noInputs;
  int32Inputs.AddInt32(FIELD_INPUT_VALUES, 1);
  for (const Message& message : {noInputs, int32Inputs}) {
    const Result<ThinkRequest> read = DecodeThinkRequest(message);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->owner, CLAVITO_SIG);
    EXPECT_EQ(read->generation, -1);
    EXPECT_TRUE(read->inputs.empty());
    // Both messages get the same refusal, unlike a learning request, where a missing field and a
    // wrong type have different texts.
    EXPECT_EQ(CheckThinkInputs(*read), Status(B_BAD_VALUE, ERR_THINK_INPUT_VALUES));
  }
}

TEST(ThinkRequestCodec, EveryVectorIsDecodedWholeWhateverItsLength) {
  // Items of a variable-size field, as any client may send them.
  Message thin(MSG_THINK);
  thin.AddString(FIELD_SIGNATURE_APP, CLAVITO_SIG);
  const std::vector<std::vector<double>> sent = {{0.1, 0.2, 0.3}, {0.4}, {0.5, 0.6}};
  for (const std::vector<double>& vector : sent) {
    // The length goes in as bytes, so the three items take 24, 8 and 16. The final false marks the
    // items as not of one fixed size.
    ASSERT_EQ(thin.AddData(FIELD_INPUT_VALUES, platform::B_DOUBLE_TYPE, vector.data(),
                           vector.size() * sizeof(double), false),
              B_OK);
  }
  const Result<ThinkRequest> read = DecodeThinkRequest(thin);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->inputs.ToVectors(), sent);
  EXPECT_FALSE(read->inputs.OfOneLength());
  // The width is checked one vector at a time: this one holds a single value and is too short for
  // 2, although its neighbours would pass.
  EXPECT_EQ(CheckThinkInputWidth(read->inputs[1], 2),
            Status(B_BAD_VALUE, ERR_THINK_VECTOR_TOO_SHORT));
  // The encoder is stricter than the decoder, so a request that decoded well may still be refused
  // when encoded again.
  EXPECT_EQ(EncodeThinkRequest(*read).status().code(), B_BAD_VALUE)
      << "a client's vectors share their length";
}

TEST(ThinkAnswerCodec, TheWrittenAnswerIsReadBackVectorByVector) {
  // The writer is given the input and output widths first, then one Add per vector, and Finish
  // yields the message.
  ThinkAnswerWriter writer(2, 2);
  writer.Add(std::vector<double>{0.1, 0.2}, std::vector<double>{0.9, 0.8});
  writer.Add(std::vector<double>{0.3, 0.4}, std::vector<double>{0.7, 0.6});
  const Message answer = writer.Finish();
  EXPECT_EQ(answer.what, MSG_THINK_OK);
  const std::vector<std::string> order = {FIELD_YOU_SEND, FIELD_I_THINK, FIELD_NUMBER_SCHEME,
                                          FIELD_INPUT_NEURONS, FIELD_OUTPUT_NEURONS};
  // Ends the test on a wrong count, so the loop below asks for names at valid positions.
  ASSERT_EQ(answer.CountFields(), int32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(answer.FieldName(int32_t(i)), order[i]);
  double youSend = 0;
  // The echoed inputs lie end to end in one field. Index 3 is vector 1 times width 2 plus 1, the
  // second value of the second vector: 0.4.
  EXPECT_EQ(answer.FindDouble(FIELD_YOU_SEND, 3, &youSend), B_OK);
  EXPECT_EQ(youSend, 0.4);

  auto read = DecodeThinkAnswer(answer, 2);
  ASSERT_TRUE(read.ok()) << read.status().message();
  const ThinkAnswer& thought = *read;
  EXPECT_EQ(thought.inputCount, 2);
  EXPECT_EQ(thought.outputCount, 2);
  // The four outputs come back as two vectors of two, in the order they were added. The extra
  // parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(thought.outputs, (std::vector<std::vector<double>>{{0.9, 0.8}, {0.7, 0.6}}));
}

// The echo may be narrower than what was sent: the third value of each vector is not in the answer
// and does not count. The values that are echoed must match exactly, and so must the number of
// vectors.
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
  // The nextafter row moves 0.2 by the smallest possible step, which rules out a comparison with
  // tolerance. The row with {0.1} has one value where the echo has two, so lengths must be
  // compared before values.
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
  // One vector of two values, which fits the counts in the message, so the missing echo is what
  // makes the answer false.
  const std::vector<std::vector<double>> two = {{0.1, 0.2}};
  EXPECT_FALSE(EchoesInputs(noEcho, two)) << "an answer without \"YouSend\"";
}

// The trainer's encoders fill in the owner themselves, and for learning also the rate, momentum
// and tolerance. Callers give what varies: receiver, generation, layers and vectors.
TEST(TrainerRequests, EveryThinAndLessOfTheTrainersNetworkComesFromOneEncoder) {
  Message thin;
  ASSERT_OK_AND_ASSIGN(thin, EncodeTrainerThink(std::string("application/x-vnd.receiver"), 0, {0.8, 1.2}));
  Result<ThinkRequest> read = DecodeThinkRequest(thin);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->owner, CLAVITO_SIG);
  EXPECT_EQ(read->receiver, std::optional<std::string>("application/x-vnd.receiver"));
  EXPECT_EQ(read->generation, 0);
  EXPECT_EQ(read->inputs.ToVectors(), (std::vector<std::vector<double>>{{0.8, 1.2}}));
  Message own;
  ASSERT_OK_AND_ASSIGN(own, EncodeTrainerThink(std::nullopt, -2, {0.5}));
  read = DecodeThinkRequest(own);
  ASSERT_TRUE(read.ok());
  EXPECT_FALSE(read->receiver.has_value()) << "the trainer's own test names no receiver";
  EXPECT_EQ(read->generation, -2) << "a network of an ensemble may be an older generation";
  // A vector without values is refused at encoding, so no such request is built.
  EXPECT_EQ(EncodeTrainerThink(std::nullopt, 0, {}).status().code(), B_BAD_VALUE);

  Message less;
  // The outputs are a flat list with one number per pattern, to suit a last layer of one neuron:
  // 1.0 belongs to {0.1, 0.2} and 0.0 to {0.3, 0.4}.
  ASSERT_OK_AND_ASSIGN(less, EncodeTrainerLearning({2, 1, 1}, {{0.1, 0.2}, {0.3, 0.4}}, {1.0, 0.0}));
  const Result<LearnRequest> learning = DecodeLearnRequest(less);
  ASSERT_TRUE(learning.ok()) << learning.status().message();
  EXPECT_EQ(learning->learning_rate, 0.45);
  EXPECT_EQ(learning->momentum_term, 0.9);
  EXPECT_EQ(learning->tolerance, 0.01);
  EXPECT_EQ(learning->owner, CLAVITO_SIG);
  EXPECT_EQ(learning->inputs.size(), 2u);
  EXPECT_EQ(EncodeTrainerLearning({2, 1, 1}, {{0.1, 0.2}, {0.3}}, {1.0, 0.0}).status().code(),
            B_BAD_VALUE)
      << "vectors of one field differ in length";
}

TEST(RequestPeeks, TheShapesAreReadWithoutTheVectors) {
  Message less;
  ASSERT_OK_AND_ASSIGN(less, EncodeLearnRequest(TwoPatterns()));
  const Result<LearnShape> shape = PeekLearnShape(less);
  ASSERT_TRUE(shape.ok()) << shape.status().message();
  EXPECT_EQ(shape->patterns, 2);
  EXPECT_EQ(shape->request.layers, TwoPatterns().layers);
  EXPECT_EQ(shape->request.owner, CLAVITO_SIG);
  EXPECT_DOUBLE_EQ(shape->request.tolerance, 0.01);
  EXPECT_TRUE(shape->request.inputs.empty() && shape->request.outputs.empty());
  // The shape fails as the decoding does on the same fields.
  ASSERT_EQ(less.RemoveField(FIELD_TOLERANCE), B_OK);
  EXPECT_EQ(PeekLearnShape(less).status(), Status(B_BAD_VALUE, ERR_TOLERANCE));
  // Ties the two readers together: a change to the field checks of one has to be made in the
  // other.
  EXPECT_EQ(PeekLearnShape(less).status(), DecodeLearnRequest(less).status());

  ThinkRequest thinking;
  thinking.owner = CLAVITO_SIG;
  for (int k = 0; k < 3; ++k) thinking.inputs.push_back(std::vector<double>(17, 0.5));
  Message thin;
  ASSERT_OK_AND_ASSIGN(thin, EncodeThinkRequest(thinking));
  // Gives a plain shape, not a Result. A request without vectors therefore reads as zero vectors
  // of width zero, as checked below, and a caller gets no error to handle.
  const ThinkShape seen = PeekThinkShape(thin);
  EXPECT_EQ(seen.vectors, 3);
  EXPECT_EQ(seen.width, 17);
  ASSERT_EQ(thin.RemoveField(FIELD_INPUT_VALUES), B_OK);
  EXPECT_EQ(PeekThinkShape(thin).vectors, 0);
  EXPECT_EQ(PeekThinkShape(thin).width, 0);
}

TEST(RequestPeeks, OwnerAndClientAreTheSignaturesTheRequestNames) {
  // Builds a request from the signatures given. An empty optional leaves its field out, which is
  // different from adding an empty string.
  const auto request = [](uint32_t what, std::optional<std::string> owner,
                          std::optional<std::string> client) {
    Message message(what);
    if (owner) message.AddString(FIELD_SIGNATURE_APP, *owner);
    if (client) message.AddString(FIELD_SIGNATURE_APP_CLIENT, *client);
    return message;
  };
  const struct {
    const char* name;
    Message message;
    std::optional<std::string> owner, client;
  } kCases[] = {
      {"a thin with both", request(MSG_THINK, CLAVITO_SIG, SCRIBIO_SIG), CLAVITO_SIG, SCRIBIO_SIG},
      {"a thin without a client", request(MSG_THINK, CLAVITO_SIG, {}), CLAVITO_SIG, {}},
      {"a thin without an owner", request(MSG_THINK, {}, SCRIBIO_SIG), {}, SCRIBIO_SIG},
      // Only a thinking request has a receiver of its own.
      {"a less with a client field", request(MSG_LEARN, CLAVITO_SIG, SCRIBIO_SIG), CLAVITO_SIG, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PeekOwner(c.message), c.owner);
    EXPECT_EQ(PeekClient(c.message), c.client);
    // The head a refusal keeps names the same signatures and nothing else.
    Message withVector = c.message;
    // Gives the head something to drop, since the table's messages hold signatures alone.
    withVector.AddDouble(FIELD_INPUT_VALUES, 1.0);
    const Message head = RequestHead(withVector);
    EXPECT_EQ(head.what, c.message.what);
    EXPECT_FALSE(head.HasField(FIELD_INPUT_VALUES));
    // Counted against the message before the vector was added. For the learning request with a
    // client field that makes two, so the head keeps the field even though PeekClient reports no
    // client for it.
    EXPECT_EQ(head.CountFields(), c.message.CountFields());
    EXPECT_EQ(PeekOwner(head), c.owner);
  }
}

// The size known before thinking is the flattened size of the answer the writer makes.
TEST(ThinkAnswerSizeTest, IsTheFlattenedSizeOfTheAnswer) {
  const struct {
    int32_t vectors, inputs, outputs;
  } kShapes[] = {{1, 1, 1}, {1, 17, 1}, {2, 17, 1}, {7, 3, 5}, {100, 17, 8}};
  for (const auto& shape : kShapes) {
    ThinkAnswerWriter writer(shape.inputs, shape.outputs);
    const std::vector<double> inputs(size_t(shape.inputs), 0.5);
    const std::vector<double> outputs(size_t(shape.outputs), 0.25);
    for (int32_t k = 0; k < shape.vectors; ++k) writer.Add(inputs, outputs);
    // The sizes must be equal to the byte, so a field added to the writer's answer has to be
    // counted in ThinkAnswerSize too. The numbers fed in do not matter, because a double takes
    // eight bytes whatever its value.
    EXPECT_EQ(ThinkAnswerSize(shape.vectors, shape.inputs, shape.outputs),
              writer.Finish().Flatten().size())
        << shape.vectors << " x " << shape.inputs << " -> " << shape.outputs;
  }
}

TEST(AnswerCodec, AcknowledgementLearnedAndErrorCarryTheirFixedFields) {
  const Message ack = EncodeAcknowledgement();
  EXPECT_EQ(ack.what, MSG_ACK);
  EXPECT_TRUE(IsAcknowledged(ack));
  // The message code is not enough: the acknowledgement must also carry its field.
  EXPECT_FALSE(IsAcknowledged(Message(MSG_ACK))) << "a reply without GetIt";
  std::string text;
  EXPECT_EQ(ack.FindString(FIELD_GET_IT, &text), B_OK);
  EXPECT_EQ(text, TEXT_GET_IT);

  EXPECT_EQ(EncodeLearned().what, MSG_LEARN_OK);
  EXPECT_EQ(LearnedText(EncodeLearned()), "OK");

  const Message error = EncodeError(ERR_ENTRY_NOT_FOUND);
  EXPECT_EQ(error.what, MSG_ERROR);
  // Compares with the literal text, not the constant, so a change to the wording that clients
  // receive is noticed here.
  EXPECT_EQ(ErrorText(error), "Entry of NetworkFile Not Found");
}

}  // namespace
}  // namespace protocol

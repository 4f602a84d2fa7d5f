/*
 * Builds and reads the messages the programs exchange: learning requests, thinking requests and
 * their answers. Each encoder adds fields in a fixed order and gives up at the first failed add;
 * each decoder looks fields up in a fixed order, so the first missing one decides the status
 * returned. Learning requests pass through PeekLearnShape, then an optional caller's check, and
 * only then are their vectors copied out. Thinking answers are flat lists of doubles plus three
 * counts, and writer, size calculation and decoder must agree on that layout.
 */
#include "protocol/codec.h"

#include <algorithm>
#include <cstring>

#include "protocol/learning_parameters.h"
#include "protocol/protocol.h"

namespace protocol {
namespace {

using platform::B_OK;
using platform::Message;
using platform::Result;
using platform::Status;
using platform::status_t;

// A refusal of a request, with the 'boko' text the server sends for it.
Status Refusal(const char* text) { return Status(platform::B_BAD_VALUE, text); }

// The failure of a request without "signature_app": nobody is answered, so it has no wire text.
Status NoOwner() {
  // The code differs from the B_BAD_VALUE of Refusal, so a caller can tell a request nobody can be
  // answered for from one that gets an error text.
  return Status(platform::B_NAME_NOT_FOUND, std::string(FIELD_SIGNATURE_APP) + " not found");
}

// Reads the first `count` doubles of item `index` of the B_DOUBLE_TYPE field `field`; false
// when the item is missing or shorter.
bool ReadVector(const Message& message, const char* field, int32_t index, int32_t count,
                std::vector<double>* values) {
  std::span<const std::byte> item;
  // The lookup asks for the double type, so an item of another type fails here just as a missing
  // one does.
  if (message.FindData(field, platform::B_DOUBLE_TYPE, index, &item) != B_OK) return false;
  // The negative test comes first because the cast would turn -1 into a huge count. The division
  // counts whole doubles only: an item of 20 bytes holds 2, enough for a count of 2 but not of 3.
  if (count < 0 || item.size() / sizeof(double) < size_t(count)) return false;
  // Copied, not cast: the item's bytes need not be aligned for doubles.
  values->resize(size_t(count));
  if (count > 0) std::memcpy(values->data(), item.data(), size_t(count) * sizeof(double));
  return true;
}

// An empty list passes: the loop body, and with it front(), is not reached.
bool AllOfOneLength(const std::vector<std::vector<double>>& vectors) {
  for (const std::vector<double>& vector : vectors) {
    if (vector.size() != vectors.front().size()) return false;
  }
  return true;
}

// The vector becomes one item of N x 8 bytes, not N items, so the item index in the field is the
// pattern or vector number.
status_t AddVector(Message* message, const char* field, std::span<const double> values) {
  return message->AddData(field, platform::B_DOUBLE_TYPE, values.data(),
                          values.size() * sizeof(double), true);
}

// Every item of the B_DOUBLE_TYPE field `field`, whole; empty when the field is missing or of
// another type.
VectorList ReadAllVectors(const Message& message, const char* field) {
  VectorList vectors;
  platform::type_code type = 0;
  int32_t count = 0;
  // A field of another type is treated like a missing one, which DecodeThinkRequest passes on as
  // an empty list for CheckThinkInputs to refuse.
  if (message.GetInfo(field, &type, &count) != B_OK || type != platform::B_DOUBLE_TYPE) {
    return vectors;
  }
  // Counted first, so that the list holds exactly what the message held.
  size_t values = 0;
  std::span<const std::byte> item;
  // The first pass only sums the doubles. Items of 3 and 3 doubles give Reserve(2, 6), and the
  // second pass then walks the same items with the same stop condition.
  for (int32_t k = 0; k < count && message.FindData(field, type, k, &item) == B_OK; ++k) {
    values += item.size() / sizeof(double);
  }
  vectors.Reserve(size_t(count), values);
  for (int32_t k = 0; k < count && message.FindData(field, type, k, &item) == B_OK; ++k) {
    vectors.AppendItem(item);
  }
  return vectors;
}

// Succeeds for a field of whatever type; the learning decoder tests the type of the vector fields
// later, with HoldsDoubles.
bool CountItems(const Message& message, const char* field, int32_t* count) {
  return message.GetInfo(field, nullptr, count) == B_OK;
}

bool HoldsDoubles(const Message& message, const char* field) {
  platform::type_code type = 0;
  return message.GetInfo(field, &type, nullptr) == B_OK && type == platform::B_DOUBLE_TYPE;
}

}  // namespace

Result<Message> EncodeLearnRequest(const LearnRequest& request) {
  // Checked before anything is built. Inputs and outputs are compared only within their own list,
  // so input vectors of 144 values may go with output vectors of 1.
  if (request.inputs.size() != request.outputs.size() || !AllOfOneLength(request.inputs) ||
      !AllOfOneLength(request.outputs)) {
    return Status(platform::B_BAD_VALUE);
  }
  Message less(MSG_LEARN);
  // From here on status keeps the first failure: later adds are skipped, and that code is what the
  // caller gets.
  status_t status = less.AddDouble(FIELD_LEARNING_RATE, request.learning_rate);
  if (status == B_OK) status = less.AddDouble(FIELD_MOMENTUM_TERM, request.momentum_term);
  if (status == B_OK) status = less.AddDouble(FIELD_TOLERANCE, request.tolerance);
  if (status == B_OK) status = less.AddString(FIELD_SIGNATURE_APP, request.owner);
  for (int32_t size : request.layers) {
    if (status == B_OK) status = less.AddInt32(FIELD_NEURONS_IN_LAYER, size);
  }
  // Input and output vectors are added in turn, so item k of both fields belongs to pattern k. The
  // decoder relies on that pairing.
  for (size_t k = 0; k < request.inputs.size() && status == B_OK; ++k) {
    status = AddVector(&less, FIELD_INPUT_VALUES, request.inputs[k]);
    if (status == B_OK) status = AddVector(&less, FIELD_OUTPUT_VALUES, request.outputs[k]);
  }
  if (status != B_OK) return Status(status);
  return less;
}

// Fills the request in place through a reference into the result. The order of the lookups is part
// of the behaviour: a request lacking both the learning rate and the layers is refused for the
// learning rate.
Result<LearnShape> PeekLearnShape(const Message& message) {
  LearnShape shape;
  LearnRequest& request = shape.request;
  if (message.FindString(FIELD_SIGNATURE_APP, &request.owner) != B_OK) return NoOwner();
  if (message.FindDouble(FIELD_LEARNING_RATE, &request.learning_rate) != B_OK) {
    return Refusal(ERR_LEARNING_RATE);
  }
  if (message.FindDouble(FIELD_MOMENTUM_TERM, &request.momentum_term) != B_OK) {
    return Refusal(ERR_MOMENTUM_TERM);
  }
  if (message.FindDouble(FIELD_TOLERANCE, &request.tolerance) != B_OK) {
    return Refusal(ERR_TOLERANCE);
  }
  int32_t layerCount = 0;
  if (!CountItems(message, FIELD_NEURONS_IN_LAYER, &layerCount)) return Refusal(ERR_LAYERS);
  // Sized and zeroed up front so that each item keeps its layer position even when one of them
  // cannot be read as an int32.
  request.layers.assign(size_t(layerCount), 0);
  for (int32_t i = 0; i < layerCount; ++i) {
    // An item that is no int32 leaves its 0.
    (void)message.FindInt32(FIELD_NEURONS_IN_LAYER, i, &request.layers[size_t(i)]);
  }
  if (!CountItems(message, FIELD_INPUT_VALUES, &shape.patterns)) return Refusal(ERR_INPUT_VALUES);
  int32_t outputs = 0;
  if (!CountItems(message, FIELD_OUTPUT_VALUES, &outputs)) return Refusal(ERR_OUTPUT_VALUES);
  // Only item counts are compared here, for example 3 inputs against 2 outputs; lengths and types
  // of the vectors are left to DecodeLearnRequest.
  if (shape.patterns != outputs) return Refusal(ERR_PATTERN_COUNTS);
  return shape;
}

Result<LearnRequest> DecodeLearnRequest(const Message& message, const LearnShapeCheck& check) {
  Result<LearnShape> shape = PeekLearnShape(message);
  if (!shape.ok()) return shape.status();
  // Only the request is moved out; the pattern count beside it is a plain integer and is still
  // valid on the next line.
  LearnRequest request = std::move(shape->request);
  const int32_t patterns = shape->patterns;
  // Runs before the vectors are allocated or copied, so a caller's limits can turn down a large
  // request cheaply. Its status is returned unchanged.
  if (check) {
    if (Status refused = check(request, patterns); !refused.ok()) return refused;
  }

  if (!HoldsDoubles(message, FIELD_INPUT_VALUES) || !HoldsDoubles(message, FIELD_OUTPUT_VALUES)) {
    return Refusal(ERR_VECTOR_TYPE);
  }
  // The count is clamped at 0 because a negative value cast to size_t would ask for an enormous
  // list.
  request.inputs.resize(size_t(std::max(patterns, 0)));
  request.outputs.resize(request.inputs.size());
  for (int32_t k = 0; k < patterns; ++k) {
    // The lengths come from the first and last layer. With layers 144, 20, 1 each pattern reads
    // 144 inputs and 1 output. A negative layer size makes ReadVector fail, so it ends in the same
    // refusal as a short vector.
    if (!ReadVector(message, FIELD_INPUT_VALUES, k, request.Inputs(), &request.inputs[size_t(k)]) ||
        !ReadVector(message, FIELD_OUTPUT_VALUES, k, request.Outputs(),
                    &request.outputs[size_t(k)])) {
      return Refusal(ERR_VECTOR_TOO_SHORT);
    }
  }
  return request;
}

Result<Message> EncodeThinkRequest(const ThinkRequest& request) {
  // All vectors become items of one fixed-size field, so they must share a length.
  if (!request.inputs.OfOneLength()) return Status(platform::B_BAD_VALUE);
  Message thin(MSG_THINK);
  status_t status = thin.AddString(FIELD_SIGNATURE_APP, request.owner);
  if (status == B_OK && request.receiver) {
    status = thin.AddString(FIELD_SIGNATURE_APP_CLIENT, *request.receiver);
  }
  // A ThinkRequest starts with generation 0 set, so the field is normally written; it is left out
  // only after the caller resets the optional.
  if (status == B_OK && request.generation) {
    status = thin.AddInt32(FIELD_GENERATION, *request.generation);
  }
  for (size_t k = 0; k < request.inputs.size() && status == B_OK; ++k) {
    status = AddVector(&thin, FIELD_INPUT_VALUES, request.inputs[k]);
  }
  if (status != B_OK) return Status(status);
  return thin;
}

Result<ThinkRequest> DecodeThinkRequest(const Message& message) {
  ThinkRequest request;
  if (message.FindString(FIELD_SIGNATURE_APP, &request.owner) != B_OK) return NoOwner();
  std::string receiver;
  // A missing receiver stays unset instead of becoming an empty string, which lets Target() fall
  // back to the owner.
  if (message.FindString(FIELD_SIGNATURE_APP_CLIENT, &receiver) == B_OK) {
    request.receiver = std::move(receiver);
  }
  int32_t generation = 0;
  // Set again on failure, so the result does not depend on what the failed lookup left in the
  // variable. The decoded generation is therefore always set, even when the message had none.
  if (message.FindInt32(FIELD_GENERATION, &generation) != B_OK) generation = 0;
  request.generation = generation;
  request.inputs = ReadAllVectors(message, FIELD_INPUT_VALUES);
  return request;
}

Status CheckThinkInputs(const ThinkRequest& request) {
  // A field of doubles holds at least one item of at least one double: no vector means
  // "input_values" is missing or not of doubles.
  return request.inputs.empty() ? Refusal(ERR_THINK_INPUT_VALUES) : Status();
}

// Longer vectors pass: 150 values for a width of 144 are accepted, 143 are not. A negative width
// is refused whatever the vector holds.
Status CheckThinkInputWidth(std::span<const double> vector, int32_t width) {
  return width < 0 || vector.size() < size_t(width) ? Refusal(ERR_THINK_VECTOR_TOO_SHORT) : Status();
}

// Looks the first item up under the field's own type, so no type can make it fail. The width is
// the item's bytes divided by 8 and speaks for the first item only; both numbers stay 0 unless
// both lookups succeed.
ThinkShape PeekThinkShape(const Message& message) {
  ThinkShape shape;
  platform::type_code type = 0;
  int32_t vectors = 0;
  std::span<const std::byte> first;
  if (message.GetInfo(FIELD_INPUT_VALUES, &type, &vectors) == B_OK &&
      message.FindData(FIELD_INPUT_VALUES, type, 0, &first) == B_OK) {
    shape.vectors = vectors;
    shape.width = int32_t(first.size() / sizeof(double));
  }
  return shape;
}

std::optional<std::string> PeekOwner(const Message& message) {
  std::string owner;
  if (message.FindString(FIELD_SIGNATURE_APP, &owner) != B_OK) return std::nullopt;
  return owner;
}

// The message code is tested as well as the field, so a learning request that happens to carry a
// client signature still names no receiver.
std::optional<std::string> PeekClient(const Message& message) {
  std::string client;
  if (message.what != MSG_THINK || message.FindString(FIELD_SIGNATURE_APP_CLIENT, &client) != B_OK) {
    return std::nullopt;
  }
  return client;
}

// Keeps the code and copies only signatures that are present, so PeekOwner and PeekClient give the
// same answers for the head as for the whole request, without holding on to its vectors.
Message RequestHead(const Message& request) {
  Message head(request.what);
  for (const char* field : {FIELD_SIGNATURE_APP, FIELD_SIGNATURE_APP_CLIENT}) {
    std::string value;
    if (request.FindString(field, &value) == B_OK) head.AddString(field, value);
  }
  return head;
}

Message EncodeAcknowledgement() {
  Message ack(MSG_ACK);
  ack.AddString(FIELD_GET_IT, TEXT_GET_IT);
  return ack;
}

bool IsAcknowledged(const Message& reply) {
  std::string text;
  return reply.FindString(FIELD_GET_IT, &text) == B_OK;
}

Message EncodeLearned() {
  Message learned(MSG_LEARN_OK);
  learned.AddString(FIELD_LEARNING_RESULT, TEXT_LEARNING_OK);
  return learned;
}

std::string LearnedText(const Message& learned) {
  std::string text;
  // A missing text reads as success, so the caller cannot tell it from an explicit "OK".
  if (learned.FindString(FIELD_LEARNING_RESULT, &text) != B_OK) return TEXT_LEARNING_OK;
  return text;
}

Message EncodeError(std::string_view text) {
  Message error(MSG_ERROR);
  error.AddString(FIELD_COGITRN_ERR, text);
  return error;
}

std::string ErrorText(const Message& error) {
  std::string text;
  if (error.FindString(FIELD_COGITRN_ERR, &text) != B_OK) {
    // This text is made on the reading side and is not one of the wire texts in protocol.h.
    return "the server reported an error without a text";
  }
  return text;
}

ThinkAnswerWriter::ThinkAnswerWriter(int32_t inputs, int32_t outputs)
    : answer_(MSG_THINK_OK), inputs_(inputs), outputs_(outputs) {}

// Appends one item per value, with no separator between vectors. Readers find a vector by
// multiplying with the counts given to the constructor, so each call must pass exactly that many
// inputs and outputs.
void ThinkAnswerWriter::Add(std::span<const double> inputs, std::span<const double> outputs) {
  for (double value : inputs) answer_.AddDouble(FIELD_YOU_SEND, value);
  for (double value : outputs) answer_.AddDouble(FIELD_I_THINK, value);
  ++vectors_;
}

// Call it once, after the last Add: the message is moved out of the writer. Two vectors on a
// network of 3 inputs and 1 output give 6 echoed inputs, 2 outputs and the counts 2, 3 and 1.
Message ThinkAnswerWriter::Finish() {
  answer_.AddInt32(FIELD_NUMBER_SCHEME, vectors_);
  answer_.AddInt32(FIELD_INPUT_NEURONS, inputs_);
  answer_.AddInt32(FIELD_OUTPUT_NEURONS, outputs_);
  return std::move(answer_);
}

// Must change together with ThinkAnswerWriter, since it adds up the same five fields. For 2
// vectors, 3 inputs and 1 output the doubles take 6 x 8 = 48 and 2 x 8 = 16 bytes, besides header
// and field overhead. The 64-bit vector count keeps the products from overflowing int32.
size_t ThinkAnswerSize(int64_t vectors, int32_t inputs, int32_t outputs) {
  // The fields in the order ThinkAnswerWriter adds them, each of items of one scalar.
  const auto field = [](const char* name, int64_t count, size_t item) {
    return Message::FlattenedFieldSize(name, count, size_t(count) * item, true);
  };
  return Message::kFlattenedHeaderSize +
         field(FIELD_YOU_SEND, vectors * inputs, sizeof(double)) +
         field(FIELD_I_THINK, vectors * outputs, sizeof(double)) +
         field(FIELD_NUMBER_SCHEME, 1, sizeof(int32_t)) +
         field(FIELD_INPUT_NEURONS, 1, sizeof(int32_t)) +
         field(FIELD_OUTPUT_NEURONS, 1, sizeof(int32_t));
}

Result<ThinkAnswer> DecodeThinkAnswer(const Message& answer, size_t vectorsSent) {
  const auto unreadable = [](std::string reason) {
    return Status(platform::B_BAD_DATA, std::move(reason));
  };
  ThinkAnswer result;
  int32_t vectors = 0;
  if (answer.FindInt32(FIELD_NUMBER_SCHEME, &vectors) != B_OK ||
      answer.FindInt32(FIELD_INPUT_NEURONS, &result.inputCount) != B_OK ||
      answer.FindInt32(FIELD_OUTPUT_NEURONS, &result.outputCount) != B_OK) {
    return unreadable("the server's answer lacks its counts");
  }
  // The sign is tested before the cast, so a negative count cannot pass for a large unsigned one.
  if (vectors < 0 || size_t(vectors) != vectorsSent) {
    return unreadable("the server answered " + std::to_string(vectors) + " vectors for " +
                      std::to_string(vectorsSent) + " sent");
  }
  if (result.outputCount < 1 || result.inputCount < 1) {
    return unreadable("the server's answer names a network without inputs or outputs");
  }
  platform::type_code type = 0;
  int32_t items = 0;
  // Computed in 64 bits because both factors come from the message: 100000 x 30000 is already
  // beyond int32.
  const int64_t needed = int64_t(vectors) * result.outputCount;
  // Comes before the rows are allocated, so their size is bounded by items really present. Extra
  // items are tolerated.
  if (answer.GetInfo(FIELD_I_THINK, &type, &items) != B_OK || type != platform::B_DOUBLE_TYPE ||
      items < needed) {
    return unreadable("the server's answer holds fewer than " + std::to_string(needed) +
                      " outputs");
  }
  result.outputs.assign(size_t(vectors), std::vector<double>(size_t(result.outputCount)));
  for (int32_t k = 0; k < vectors; ++k) {
    for (int32_t j = 0; j < result.outputCount; ++j) {
      // Cannot overflow: the index stays below needed, which is at most the int32 item count. With
      // 3 outputs per vector, output 1 of vector 2 is item 2 x 3 + 1 = 7.
      const int32_t index = k * result.outputCount + j;
      if (answer.FindDouble(FIELD_I_THINK, index, &result.outputs[size_t(k)][size_t(j)]) != B_OK) {
        return unreadable("the server's answer lacks output " + std::to_string(index));
      }
    }
  }
  return result;
}

Result<Message> EncodeTrainerThink(std::optional<std::string> receiver, int32_t generation,
                                   std::vector<double> inputs) {
  // An empty vector is refused here because EncodeThinkRequest checks only that lengths are equal.
  if (inputs.empty()) return Status(platform::B_BAD_VALUE);
  ThinkRequest request;
  request.owner = CLAVITO_SIG;
  request.receiver = std::move(receiver);
  request.generation = generation;
  request.inputs.push_back(std::move(inputs));
  return EncodeThinkRequest(request);
}

Result<Message> EncodeTrainerLearning(std::vector<int32_t> layers,
                                      std::vector<std::vector<double>> inputs,
                                      const std::vector<double>& targets) {
  LearnRequest request;
  request.learning_rate = kTrainerLearningRate;
  request.momentum_term = kTrainerMomentumTerm;
  request.tolerance = kTrainerTolerance;
  request.owner = CLAVITO_SIG;
  request.layers = std::move(layers);
  request.inputs = std::move(inputs);
  // Each target becomes an output vector of one value, so the last layer must have one neuron:
  // with more, DecodeLearnRequest finds the vectors too short. A target count that differs from
  // the input count is caught by EncodeLearnRequest.
  for (double target : targets) request.outputs.push_back({target});
  return EncodeLearnRequest(request);
}

bool EchoesInputs(const Message& answer, std::span<const std::vector<double>> sent) {
  int32_t vectors = 0;
  int32_t inputs = 0;
  if (answer.FindInt32(FIELD_NUMBER_SCHEME, &vectors) != B_OK ||
      answer.FindInt32(FIELD_INPUT_NEURONS, &inputs) != B_OK || vectors < 0 || inputs < 1 ||
      size_t(vectors) != sent.size())
    return false;
  platform::type_code type = 0;
  int32_t items = 0;
  // The item count must match exactly, unlike the outputs in DecodeThinkAnswer, where more are
  // accepted.
  if (answer.GetInfo(FIELD_YOU_SEND, &type, &items) != B_OK || type != platform::B_DOUBLE_TYPE ||
      int64_t(items) != int64_t(vectors) * inputs)
    return false;
  int32_t index = 0;
  for (const std::vector<double>& vector : sent) {
    // Guards the element access below: a sent vector shorter than the network's input layer cannot
    // have been echoed in full.
    if (vector.size() < size_t(inputs)) return false;
    // The index runs on across vectors, so with 3 inputs the second vector starts at item 3.
    // Values past the input layer's width are not compared, as the answer does not carry them.
    for (int32_t j = 0; j < inputs; ++j, ++index) {
      double echoed = 0.0;
      if (answer.FindDouble(FIELD_YOU_SEND, index, &echoed) != B_OK) return false;
      // Bit for bit: a NaN sent is echoed as the same NaN.
      if (std::memcmp(&echoed, &vector[size_t(j)], sizeof echoed) != 0) return false;
    }
  }
  return true;
}

}  // namespace protocol

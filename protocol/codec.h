#pragma once
// The one codec of the messages between the programs: the learning request ('less'), the
// thinking request ('thin') and the server's answers ('rslt', 'leok', 'thok', 'boko'), as
// clients write and the server reads them. Field names, types and texts: protocol.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/message.h"
#include "platform/core/result.h"
#include "protocol/vector_list.h"

namespace protocol {

// ---- Learning request 'less' ------------------------------------------------------------

struct LearnRequest {
  double learning_rate = 0.0;
  double momentum_term = 0.0;
  double tolerance = 0.0;
  std::string owner;                          // "signature_app": owner and receiver
  std::vector<int32_t> layers;                // "neurons_in_layer", input layer first
  std::vector<std::vector<double>> inputs;    // pattern k's input vector is inputs[k]
  std::vector<std::vector<double>> outputs;   // and its target vector outputs[k]

  int32_t Inputs() const { return layers.empty() ? 0 : layers.front(); }
  int32_t Outputs() const { return layers.empty() ? 0 : layers.back(); }
};

// A 'less' with the fields in the order the trainer adds them: learning_rate, momentum_term,
// tolerance, signature_app, one neurons_in_layer item per layer, then per pattern its input
// vector and its output vector, each one fixed-size B_DOUBLE_TYPE item of N x 8 bytes.
// B_BAD_VALUE when the vectors of one field differ in length (items of a fixed-size field
// share one size) or the pattern counts differ.
platform::Result<platform::Message> EncodeLearnRequest(const LearnRequest& request);

// What a reader of 'less' asks of a request beyond the codec, once the parameters, the owner
// and the layers are read and the pattern count is known, before any vector is read (the
// server's limits). `shape` has no vectors yet. A failure ends the decoding with it.
using LearnShapeCheck =
    std::function<platform::Status(const LearnRequest& shape, int32_t patterns)>;

// Reads a whole 'less', checking in the order the server reports the first failure:
// "signature_app" (a string; B_NAME_NOT_FOUND without a wire text: a request without an owner
// is answered by nobody), "learning_rate", "momentum_term", "tolerance" (doubles: a value of
// another type counts as missing), "neurons_in_layer" (only its presence is tested; an item
// that is no int32 reads as 0), "input_values" and "output_values" (present, with equal item
// counts), then `check` when it is set, then the vectors: both fields of doubles
// (ERR_VECTOR_TYPE), pattern k the first Inputs() doubles of input item k and the first
// Outputs() doubles of output item k (longer items are cut, shorter ones give
// ERR_VECTOR_TOO_SHORT). A failure is B_BAD_VALUE with the 'boko' text of the first field that
// fails; fields after it are not looked at.
platform::Result<LearnRequest> DecodeLearnRequest(const platform::Message& message,
                                                  const LearnShapeCheck& check = nullptr);

// The shape of a 'less', read as DecodeLearnRequest reads it up to `check`: the parameters,
// the owner and the layers (`request`, without vectors) and the pattern count. Fails as
// DecodeLearnRequest does on those fields; no vector is read.
struct LearnShape {
  LearnRequest request;
  int32_t patterns = 0;
};
platform::Result<LearnShape> PeekLearnShape(const platform::Message& message);

// ---- Thinking request 'thin' ------------------------------------------------------------

struct ThinkRequest {
  std::string owner;                       // "signature_app": whose network is used
  std::optional<std::string> receiver;     // "signature_app_client"; none: the owner
  std::optional<int32_t> generation = 0;   // "generation"; none: left out, read as 0
  VectorList inputs;                       // "input_values", one item per vector, each whole

  const std::string& Target() const { return receiver ? *receiver : owner; }
};

// A 'thin' with the fields in the order the clients add them: signature_app,
// signature_app_client (when set), generation (when set), then one fixed-size
// B_DOUBLE_TYPE item per input vector. B_BAD_VALUE when the vectors differ in length.
platform::Result<platform::Message> EncodeThinkRequest(const ThinkRequest& request);

// Reads a whole 'thin': the owner, the receiver (unset when missing), the generation (a
// missing or mistyped one is 0) and every input vector whole. B_NAME_NOT_FOUND, without a wire
// text, when it has no owner (nobody is answered). "input_values" missing or not of doubles
// leaves `inputs` empty: the server refuses that only after its lookup of the owner's network
// (CheckThinkInputs), as it always has.
platform::Result<ThinkRequest> DecodeThinkRequest(const platform::Message& message);

// The refusals of a decoded 'thin's vectors, in the order the server applies them once it has
// read the network: B_BAD_VALUE with ERR_THINK_INPUT_VALUES when the request holds no vector;
// with ERR_THINK_VECTOR_TOO_SHORT when `vector` is shorter than the network's `width` inputs.
platform::Status CheckThinkInputs(const ThinkRequest& request);
platform::Status CheckThinkInputWidth(std::span<const double> vector, int32_t width);

// The shape of a 'thin', read without its vectors: the items of "input_values" and the
// doubles its first item holds (0 and 0 when the field is missing; its type is not checked).
struct ThinkShape {
  int32_t vectors = 0;
  int32_t width = 0;
};
ThinkShape PeekThinkShape(const platform::Message& message);

// ---- Who a request names ---------------------------------------------------------------------

// The owner of a request ("signature_app", the network it names and, for a 'less', its
// receiver); nullopt when it has none.
std::optional<std::string> PeekOwner(const platform::Message& message);
// The receiver a 'thin' names ("signature_app_client"); nullopt when it names none (its
// answers go to the owner) or `message` is no 'thin'.
std::optional<std::string> PeekClient(const platform::Message& message);
// What a refusal needs of a request: its code and the signatures it names, nothing else.
platform::Message RequestHead(const platform::Message& request);

// ---- The requests of the trainer's network --------------------------------------------------

// The one encoder of every 'thin' that runs one of the trainer's networks (the editor's login,
// the trainer's test): owner the trainer, `receiver` (none: the trainer itself), `generation`
// (0 the newest stored network, -1 the one before, down to -4: a network of an ensemble may
// be an older one), one input vector. B_BAD_VALUE for an empty vector.
platform::Result<platform::Message> EncodeTrainerThink(std::optional<std::string> receiver,
                                                       int32_t generation,
                                                       std::vector<double> inputs);

// The one encoder of every 'less' that learns the trainer's network (the plain and the
// adaptive learning, the background relearn): owner the trainer, the trainer's learning
// parameters (learning_parameters.h), `layers`, pattern k = inputs[k] with target targets[k].
// Fails as EncodeLearnRequest does.
platform::Result<platform::Message> EncodeTrainerLearning(std::vector<int32_t> layers,
                                                          std::vector<std::vector<double>> inputs,
                                                          const std::vector<double>& targets);

// ---- Answers ------------------------------------------------------------------------------

// 'rslt' with "GetIt" = "Your request is in loop".
platform::Message EncodeAcknowledgement();
// Whether a reply acknowledges a request: it holds a "GetIt" string (its text is not compared).
bool IsAcknowledged(const platform::Message& reply);

// 'leok' with "LearningResult" = "OK".
platform::Message EncodeLearned();
// The "LearningResult" text of a 'leok' ("OK" when it is missing).
std::string LearnedText(const platform::Message& learned);

// 'boko' with "CogitrnErr" = `text`.
platform::Message EncodeError(std::string_view text);
// The "CogitrnErr" text of a 'boko' (a fixed text of its own when the field is missing).
std::string ErrorText(const platform::Message& error);

// Builds a 'thok': per vector the inputs as used ("YouSend", one double per item) and the
// network's outputs ("IThink"), vector after vector; Finish adds the three counts.
class ThinkAnswerWriter {
 public:
  ThinkAnswerWriter(int32_t inputs, int32_t outputs);
  void Add(std::span<const double> inputs, std::span<const double> outputs);
  platform::Message Finish();

 private:
  platform::Message answer_;
  int32_t inputs_;
  int32_t outputs_;
  int32_t vectors_ = 0;
};

// The flattened size of the 'thok' a ThinkAnswerWriter makes for `vectors` vectors of a
// network of `inputs` inputs and `outputs` outputs, known before any vector is thought.
size_t ThinkAnswerSize(int64_t vectors, int32_t inputs, int32_t outputs);

// The outputs of a 'thok', one row per input vector.
struct ThinkAnswer {
  int32_t inputCount = 0;   // input layer size of the network that answered
  int32_t outputCount = 0;  // output layer size
  std::vector<std::vector<double>> outputs;

  // The first output for the first vector: what a login or a test of one typing is judged
  // by; nullopt when the network gave none.
  std::optional<double> FirstOutput() const {
    if (outputs.empty() || outputs.front().empty()) return std::nullopt;
    return outputs.front().front();
  }
};

// Reads a 'thok' that answers `vectorsSent` vectors; B_BAD_DATA with the reason (for a
// person) when it is not one.
platform::Result<ThinkAnswer> DecodeThinkAnswer(const platform::Message& answer,
                                                size_t vectorsSent);

// Whether a 'thok' answers exactly the vectors `sent`: as many vectors, and its "YouSend"
// holds, vector after vector, the first "NumberOfInputNeurons" values of each sent vector
// bit for bit (the server echoes the inputs it used). A client waiting for one answer tells
// it from a late answer to an earlier request by this.
bool EchoesInputs(const platform::Message& answer, std::span<const std::vector<double>> sent);

}  // namespace protocol

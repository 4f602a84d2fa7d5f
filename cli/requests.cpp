#include "cli/requests.h"

#include "cli/numbers.h"
#include "protocol/protocol.h"

namespace cli {

using platform::B_OK;
using platform::Message;
using platform::status_t;

namespace {

status_t AddVector(Message* message, const char* field, const std::vector<double>& values) {
  return message->AddData(field, platform::B_DOUBLE_TYPE, values.data(),
                          values.size() * sizeof(double), true);
}

}  // namespace

status_t BuildLearnRequest(const LearnOptions& options, const std::vector<Configuration>& patterns,
                           const std::string& owner, Message* request) {
  Message message(protocol::MSG_LEARN);
  status_t status = message.AddDouble(protocol::FIELD_LEARNING_RATE, options.learningRate);
  if (status == B_OK) status = message.AddDouble(protocol::FIELD_MOMENTUM_TERM, options.momentum);
  if (status == B_OK) status = message.AddDouble(protocol::FIELD_TOLERANCE, options.tolerance);
  if (status == B_OK) status = message.AddString(protocol::FIELD_SIGNATURE_APP, owner);
  for (int32_t size : options.layers) {
    if (status == B_OK) status = message.AddInt32(protocol::FIELD_NEURONS_IN_LAYER, size);
  }
  std::vector<double> values;
  for (const Configuration& pattern : patterns) {
    values.resize(size_t(pattern.In_Size()));
    for (int i = 0; i < pattern.In_Size(); ++i) values[size_t(i)] = pattern.In(i);
    if (status == B_OK) status = AddVector(&message, protocol::FIELD_INPUT_VALUES, values);
    values.resize(size_t(pattern.Out_Size()));
    for (int i = 0; i < pattern.Out_Size(); ++i) values[size_t(i)] = pattern.Out(i);
    if (status == B_OK) status = AddVector(&message, protocol::FIELD_OUTPUT_VALUES, values);
  }
  if (status == B_OK) *request = std::move(message);
  return status;
}

status_t BuildThinkRequest(const std::string& owner, const std::string& receiver,
                           int32_t generation, const std::vector<InputVector>& vectors,
                           Message* request) {
  Message message(protocol::MSG_THINK);
  status_t status = message.AddString(protocol::FIELD_SIGNATURE_APP, owner);
  if (status == B_OK) status = message.AddString(protocol::FIELD_SIGNATURE_APP_CLIENT, receiver);
  if (status == B_OK) status = message.AddInt32(protocol::FIELD_GENERATION, generation);
  for (const InputVector& vector : vectors) {
    if (status == B_OK) status = AddVector(&message, protocol::FIELD_INPUT_VALUES, vector.values);
  }
  if (status == B_OK) *request = std::move(message);
  return status;
}

std::variant<ThinkAnswer, std::string> ReadThinkAnswer(const Message& answer, size_t vectorsSent) {
  ThinkAnswer result;
  int32_t vectors = 0;
  if (answer.FindInt32(protocol::FIELD_NUMBER_SCHEME, &vectors) != B_OK ||
      answer.FindInt32(protocol::FIELD_INPUT_NEURONS, &result.inputCount) != B_OK ||
      answer.FindInt32(protocol::FIELD_OUTPUT_NEURONS, &result.outputCount) != B_OK) {
    return std::string("the server's answer lacks its counts");
  }
  if (vectors < 0 || size_t(vectors) != vectorsSent) {
    return "the server answered " + std::to_string(vectors) + " vectors for " +
           std::to_string(vectorsSent) + " sent";
  }
  if (result.outputCount < 1 || result.inputCount < 1) {
    return std::string("the server's answer names a network without inputs or outputs");
  }
  platform::type_code type = 0;
  int32_t items = 0;
  const int64_t needed = int64_t(vectors) * result.outputCount;
  if (answer.GetInfo(protocol::FIELD_I_THINK, &type, &items) != B_OK ||
      type != platform::B_DOUBLE_TYPE || items < needed) {
    return "the server's answer holds fewer than " + std::to_string(needed) + " outputs";
  }
  result.outputs.assign(size_t(vectors), std::vector<double>(size_t(result.outputCount)));
  for (int32_t k = 0; k < vectors; ++k) {
    for (int32_t j = 0; j < result.outputCount; ++j) {
      const int32_t index = k * result.outputCount + j;
      if (answer.FindDouble(protocol::FIELD_I_THINK, index, &result.outputs[size_t(k)][size_t(j)]) != B_OK) {
        return "the server's answer lacks output " + std::to_string(index);
      }
    }
  }
  return result;
}

std::string ServerErrorText(const Message& error) {
  std::string text;
  if (error.FindString(protocol::FIELD_COGITRN_ERR, &text) != B_OK) {
    return "the server reported an error without a text";
  }
  return text;
}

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

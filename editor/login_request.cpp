#include "editor/login_request.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace editor {

platform::status_t EncodeLoginInputs(std::vector<double> inputs, platform::Message* thin) {
  if (inputs.empty()) return platform::B_BAD_VALUE;
  protocol::ThinkRequest request;
  request.owner = protocol::CLAVITO_SIG;
  request.receiver = protocol::SCRIBIO_SIG;
  request.generation = 0;
  request.inputs.push_back(std::move(inputs));
  return protocol::EncodeThinkRequest(request, thin);
}

platform::status_t EncodeLoginRequest(std::span<const int32_t> features, platform::Message* thin) {
  if (features.empty()) return platform::B_BAD_VALUE;
  return EncodeLoginInputs(typing::ToNetworkInput(features), thin);
}

}  // namespace editor

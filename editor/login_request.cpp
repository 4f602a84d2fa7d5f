#include "editor/login_request.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace editor {

platform::status_t EncodeLoginRequest(std::span<const int32_t> features, platform::Message* thin) {
  if (features.empty()) return platform::B_BAD_VALUE;
  protocol::ThinkRequest request;
  request.owner = protocol::CLAVITO_SIG;
  request.receiver = protocol::SCRIBIO_SIG;
  request.generation = 0;
  request.inputs.push_back(typing::ToNetworkInput(features));
  return protocol::EncodeThinkRequest(request, thin);
}

}  // namespace editor

/*
 * Builds the login's request: features are first converted to the plain input form, while vectors
 * already prepared by a recogniser go straight to the encoder.
 */
#include "editor/login_request.h"

#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "typing/features.h"

namespace editor {

platform::status_t EncodeLoginInputs(std::vector<double> inputs, platform::Message* thin) {
  return protocol::EncodeTrainerThink(std::string(protocol::SCRIBIO_SIG), std::move(inputs), thin)
      .code();
}

platform::status_t EncodeLoginRequest(std::span<const int32_t> features, platform::Message* thin) {
  if (features.empty()) return platform::B_BAD_VALUE;
  return EncodeLoginInputs(typing::ToNetworkInput(features), thin);
}

}  // namespace editor

#pragma once
// The login's thinking request: the trainer's network ("signature_app" = the trainer) run on
// one typed word, the answer going to the editor ("signature_app_client"), generation 0.
#include <cstdint>
#include <span>

#include "platform/message.h"

namespace editor {

// A 'thin' with the features (microseconds) in the network's input form. B_BAD_VALUE for an
// empty feature vector.
platform::status_t EncodeLoginRequest(std::span<const int32_t> features, platform::Message* thin);

}  // namespace editor

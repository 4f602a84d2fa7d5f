#pragma once
// The login's thinking request: the trainer's network ("signature_app" = the trainer) run on
// one typed word, the answer going to the editor ("signature_app_client"), generation 0.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/message.h"

namespace editor {

// A 'thin' with one input vector, as the recogniser of the login prepared it. B_BAD_VALUE
// for an empty vector.
platform::status_t EncodeLoginInputs(std::vector<double> inputs, platform::Message* thin);

// A 'thin' with the features (microseconds) in the plain recogniser's input form.
// B_BAD_VALUE for an empty feature vector.
platform::status_t EncodeLoginRequest(std::span<const int32_t> features, platform::Message* thin);

}  // namespace editor

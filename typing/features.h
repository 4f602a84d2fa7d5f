#pragma once
// The typing-style features of one captured word: hold time of key 0, then for every later
// key its hold time and the gap from the previous release to its press (microseconds).
// Presses and releases are paired by position in the capture, not by key.
#include <cstdint>
#include <span>
#include <vector>

#include "typing/key_capture.h"
#include "typing/recognition/plain_recogniser.h"

namespace typing {

// The network's input form (typing/recognition/plain_recogniser.h), where the recognisers
// keep it.
using recognition::kInputScale;
using recognition::ToNetworkInput;

// The feature vector: R[0]-P[0], then for k = 1, 2, ... while P[k] != 0: R[k]-P[k] and
// P[k]-R[k-1], in 32-bit two's-complement arithmetic. Nine presses give 17 values.
std::vector<int32_t> ComputeFeatures(const KeyCapture& capture);


}  // namespace typing

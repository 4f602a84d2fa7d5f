/*
 * Validates layer sizes in one pass, keeping running totals and returning the reason for the first
 * limit broken.
 */
#include "engine/layer_limits.h"

std::optional<std::string> CheckLayerSizes(int32_t count, const int32_t* sizes) {
  if (count < 2)
    return "A network needs at least 2 layers; got " + std::to_string(count) + ".";
  // Every layer needs a node, so this many layers could never fit; refusing now also bounds the
  // loop.
  if (count > kMaxNodes)
    return "A network has at most " + std::to_string(kMaxNodes) + " nodes; " +
           std::to_string(count) + " layers are too many.";
  if (!sizes) return std::string("The layer sizes are missing.");
  int64_t nodes = 0;
  int64_t links = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (sizes[i] < 1)
      return "Layer " + std::to_string(i) + " has " + std::to_string(sizes[i]) +
             " nodes; every layer needs at least 1.";
    nodes += sizes[i];
    if (nodes > kMaxNodes)
      return "The layers hold more than " + std::to_string(kMaxNodes) + " nodes in all.";
    if (i > 0) {
      // Sizes 3, 4, 2 give 12 + 8 = 20 links. The product needs 64 bits: 50000 × 50000 passes the
      // node limit but exceeds int32_t.
      links += static_cast<int64_t>(sizes[i - 1]) * sizes[i];
      if (links > kMaxLinks)
        return "The layers need more than " + std::to_string(kMaxLinks) + " links in all.";
    }
  }
  return std::nullopt;
}

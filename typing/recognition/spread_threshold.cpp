/*
 * Computes a threshold that falls as d95 / d_med grows; d_med must be positive.
 */
#include "typing/recognition/spread_threshold.h"

#include <cmath>

namespace recognition {

double AcceptanceThreshold(const TypingFigures& figures) {
  return std::sqrt(kNetworkThreshold * std::exp(-figures.d95 / figures.d_med));
}

}  // namespace recognition

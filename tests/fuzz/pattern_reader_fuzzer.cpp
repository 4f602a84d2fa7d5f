// cogitron-cli's reader of training patterns on any text. The first byte picks the layer
// sizes (1 to 8 inputs, 1 to 4 outputs), the rest is the file. It gives an error, or at least
// one pattern of exactly those sizes, every value finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/pattern_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int inputs = 1 + (data[0] & 0x07);
  const int outputs = 1 + ((data[0] >> 3) & 0x03);
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  auto result = cli::ReadPatterns(in, "fuzz", inputs, outputs);
  if (!result.ok()) {
    if (result.status().message().empty()) std::abort();
    return 0;
  }
  const auto& patterns = *result;
  if (patterns.empty()) std::abort();
  for (const Configuration& pattern : patterns) {
    if (pattern.In_Size() != inputs || pattern.Out_Size() != outputs) std::abort();
    for (double value : pattern.Inputs())
      if (!std::isfinite(value)) std::abort();
    for (double value : pattern.Outputs())
      if (!std::isfinite(value)) std::abort();
  }
  return 0;
}

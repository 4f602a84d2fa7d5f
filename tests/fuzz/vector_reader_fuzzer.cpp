// cogitron-cli's reader of input vectors on any text: it gives an error, or vectors that all
// have as many values as the first, at least one finite value each, on increasing line numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "cli/vector_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  auto result = cli::ReadInputVectors(in, "fuzz");
  if (!result.ok()) {
    if (result.status().message().empty()) std::abort();
    return 0;
  }
  const auto& vectors = *result;
  if (vectors.empty()) std::abort();
  int line = 0;
  for (const cli::InputVector& vector : vectors) {
    if (vector.values.empty() || vector.values.size() != vectors.front().values.size()) std::abort();
    for (double value : vector.values)
      if (!std::isfinite(value)) std::abort();
    if (vector.line <= line) std::abort();
    line = vector.line;
  }
  return 0;
}

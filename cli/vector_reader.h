#pragma once
// Reads the input vectors of a thinking request: one vector per line, its values separated by
// spaces or tabs; every vector has as many values as the first. Blank lines are skipped.
#include <istream>
#include <string>
#include <vector>

#include "cli/input_error.h"

namespace cli {

// One input vector and the line it came from.
struct InputVector {
  int line = 0;
  std::vector<double> values;
};

// Every vector of `in`, or the first error (B_BAD_VALUE, worded as InputError::ToString());
// an input without any vector is an error.
platform::Result<std::vector<InputVector>> ReadInputVectors(std::istream& in,
                                                            const std::string& source);

}  // namespace cli

/*
 * Parses each non-blank line into a vector of finite numbers and stops at the first error,
 * returning no partial list.
 */
#include "cli/vector_reader.h"

#include "cli/fields.h"
#include "cli/numbers.h"

namespace cli {

platform::Result<std::vector<InputVector>> ReadInputVectors(std::istream& in,
                                                            const std::string& source) {
  std::vector<InputVector> vectors;
  std::string buffer;
  int number = 0;
  while (std::getline(in, buffer)) {
    ++number;
    const std::vector<std::string_view> fields = SplitOnWhiteSpace(WithoutCarriageReturn(buffer));
    if (fields.empty()) continue;
    // The line number is kept with the values so that a later mismatch can point back to it.
    InputVector vector{number, {}};
    vector.values.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
      const std::optional<double> value = ParseFiniteDouble(fields[i]);
      if (!value) {
        return InputError{source, number, "value " + std::to_string(i + 1) + " ('" +
                                              std::string(fields[i]) + "') is not a finite number"}.ToStatus();
      }
      vector.values.push_back(*value);
    }
    if (!vectors.empty() && vector.values.size() != vectors.front().values.size()) {
      return InputError{source, number,
                        std::to_string(vector.values.size()) + " values, but line " +
                            std::to_string(vectors.front().line) + " has " +
                            std::to_string(vectors.front().values.size())}.ToStatus();
    }
    vectors.push_back(std::move(vector));
  }
  // A failed read ends the loop just as the end of input does, so it is ruled out before the
  // vectors count as complete.
  if (in.bad()) return InputError{source, number, "read error"}.ToStatus();
  if (vectors.empty()) return InputError{source, 0, "no input vectors"}.ToStatus();
  return vectors;
}

}  // namespace cli

/*
 * Builds, fills, copies and prints a pattern held as two vectors whose lengths the constructors
 * fix. List filling and stream reading write into slots that already exist, so the counts must be
 * known before any value arrives. The stream constructor takes the identifier itself and leaves
 * the remaining numbers to Lecture.
 */
#include "engine/configuration.h"

#include <algorithm>
#include <sstream>

#include "engine/engine_output.h"

namespace {
// Casting -1 straight to size_t would ask for an enormous vector.
std::size_t Count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

Configuration::Configuration(int n_in, int n_out) : inputs_(Count(n_in)), outputs_(Count(n_out)) {}

Configuration::Configuration(int n_in, int n_out, int id, const double* in)
    : inputs_(in, in + Count(n_in)), outputs_(Count(n_out)), identifier_(id) {}

Configuration::Configuration(int n_in, int n_out, int id, const double* in, const double* out)
    : inputs_(in, in + Count(n_in)), outputs_(out, out + Count(n_out)), identifier_(id) {}

Configuration::Configuration(int n_in, int n_out, std::istream& f) : Configuration(n_in, n_out) {
  f >> identifier_;
  Lecture(f);
}

// With 2 inputs and 1 output, the list 5, 6, 7, 8 gives inputs 5 and 6, output 7, and drops 8.
void Configuration::Fill_From_List(const double* list, std::size_t count) {
  const std::size_t n_in = inputs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i < n_in)
      inputs_[i] = list[i];
    else if (i - n_in < outputs_.size())
      outputs_[i - n_in] = list[i];
  }
}

void Configuration::Enregistrement(std::ostream& f) const {
  f << identifier_ << '\t';
  for (double v : inputs_) f << v << '\t';
  // The TAB goes before each output but the first, so the line does not end in one when there are
  // outputs.
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (i > 0) f << '\t';
    f << outputs_[i];
  }
  f << '\n';
}

// The identifier must already be consumed, otherwise it would be taken as the first input.
void Configuration::Lecture(std::istream& f) {
  for (double& v : inputs_) f >> v;
  for (double& v : outputs_) f >> v;
  while (f.peek() == '\n') f.get();
}

void Configuration::Print() const {
  // The line is assembled first so that the sink receives it as one message.
  std::ostringstream line;
  line << "ID: " << identifier_ << "   In: ";
  for (double v : inputs_) line << v << " ";
  line << "   Out: ";
  for (double v : outputs_) line << v << " ";
  line << "\n";
  engine_output::Write(line.str());
}

void Configuration::Copy(const Configuration& other) {
  // Compared with this pattern's own counts (not its virtual sizes), so a derived class can
  // never make the copy run past the vectors.
  const int in_count = static_cast<int>(inputs_.size());
  const int out_count = static_cast<int>(outputs_.size());
  if (other.In_Size() == in_count)
    for (int i = 0; i < in_count; ++i) inputs_[i] = other.In(i);
  if (other.Out_Size() == out_count)
    for (int i = 0; i < out_count; ++i) outputs_[i] = other.Out(i);
}

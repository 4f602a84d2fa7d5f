#pragma once
// Number text of the network file (internal to the engine).
// Writing: doubles as the C conversion %.18g does, identifiers right-aligned in 4 columns.
// Reading: one white-space separated token per number, parsed whole. At the end of the input
// the stream gets eofbit and failbit; a token that is not a number of the wanted type (or is
// out of its range) gives failbit alone. A failed stream reads nothing more.
#include <cstdint>
#include <iosfwd>

namespace record_io {

// Largest value or error set a record may declare.
inline constexpr int32_t kMaxSetSize = 1 << 16;

void Put_Double(std::ostream& f, double v);
void Put_Id4(std::ostream& f, int32_t id);
void Put_Int(std::ostream& f, int64_t v);

bool Read_Int32(std::istream& f, int32_t& out);
bool Read_Double(std::istream& f, double& out);
// A set size: an integer from 0 to kMaxSetSize.
bool Read_Set_Size(std::istream& f, int32_t& out);

}  // namespace record_io

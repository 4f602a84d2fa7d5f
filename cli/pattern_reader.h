#pragma once
// Reads training patterns for a learning request, in one of two forms, and reports the first
// malformed line with its number.
//
// Pattern text form, one pattern per line: an integer identifier, then the inputs, then the
// outputs, separated by TABs (any run of spaces and tabs is accepted):
//     7<TAB>0.5<TAB>0.25<TAB>1
// TSV with a header row: the first line names the columns "in0" .. "in<N-1>" and
// "out0" .. "out<M-1>" (any order) and optionally "id"; every following line has one value per
// column, separated by single TABs:
//     id<TAB>in0<TAB>in1<TAB>out0
//     7<TAB>0.5<TAB>0.25<TAB>1
// The form is told by the first non-blank line: it is a header when its first field is not a
// number. Blank lines are skipped in both forms; a trailing carriage return is ignored.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "cli/input_error.h"
#include "engine/configuration.h"

namespace cli {

// Every pattern of `in`, each with `inputCount` inputs and `outputCount` outputs (the first
// and last layer sizes), or the first error (B_BAD_VALUE, worded as InputError::ToString()).
// An input without any pattern is an error. The identifier is the file's; in TSV without an
// "id" column, the row number counted from 1.
platform::Result<std::vector<Configuration>> ReadPatterns(std::istream& in,
                                                         const std::string& source,
                                                         int inputCount, int outputCount);

}  // namespace cli

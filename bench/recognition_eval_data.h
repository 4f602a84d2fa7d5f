#pragma once
// The keystroke table the recognition measurement reads: one header line, then TAB-separated
// rows `subject session rep f0 … f16` (timing values in microseconds).
#include <string>
#include <vector>

#include "typing/recognition/typing_row.h"

namespace recognition_eval {

struct KeystrokeRow {
  int session = 0;
  int rep = 0;
  recognition::TypingRow timings{};
};

struct Subject {
  std::string name;
  std::vector<KeystrokeRow> rows;  // in file order
};

// Reads the table; subjects in the order they first appear. False, with `error` naming the
// line, for a file that cannot be read or a row that is not of the form above.
bool ReadKeystrokes(const std::string& path, std::vector<Subject>* subjects, std::string* error);

}  // namespace recognition_eval

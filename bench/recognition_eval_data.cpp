/*
 * Turns a tab-separated keystroke table into one row list per subject. After the header check,
 * each non-blank line is split, its numbers are range-checked and the row joins its subject, found
 * by name. The first bad line ends the read, and the caller's list is replaced only once the whole
 * file has passed.
 */
#include "bench/recognition_eval_data.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace recognition_eval {
namespace {

// Empty fields are kept, so a missing value can't shift its neighbours: two tabs in a row give an
// empty field between them.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// errno is cleared first because strtol clamps on overflow; where long has 32 bits, the clamped
// value would otherwise pass the range check.
bool ToInt(const std::string& text, long low, long high, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < low || v > high) return false;
  *value = v;
  return true;
}

}  // namespace

bool ReadKeystrokes(const std::string& path, std::vector<Subject>* subjects, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  constexpr std::size_t kColumns = 3 + recognition::kTimingCount;
  std::string line;
  if (!std::getline(file, line) || SplitTabs(line).size() != kColumns ||
      SplitTabs(line)[0] != "subject") {
    *error = path + ":1: expected the header line subject, session, rep, f0 … f16";
    return false;
  }
  std::vector<Subject> result;
  std::map<std::string, std::size_t> index;
  long number = 1;
  while (std::getline(file, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = SplitTabs(line);
    const auto bad = [&](const std::string& why) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    if (fields.size() != kColumns) return bad("expected " + std::to_string(kColumns) + " columns");
    if (fields[0].empty()) return bad("no subject");
    KeystrokeRow row;
    long value = 0;
    if (!ToInt(fields[1], 1, 1000, &value)) return bad("session is not a number from 1");
    row.session = int(value);
    if (!ToInt(fields[2], 1, 100000, &value)) return bad("rep is not a number from 1");
    row.rep = int(value);
    for (int k = 0; k < recognition::kTimingCount; ++k) {
      if (!ToInt(fields[3 + k], INT32_MIN, INT32_MAX, &value))
        return bad("f" + std::to_string(k) + " is not a 32-bit integer");
      row.timings[k] = int32_t(value);
    }
    // result.size() is the new subject's position and is ignored for a known name, so a subject's
    // rows need not be adjacent.
    auto [at, added] = index.emplace(fields[0], result.size());
    if (added) result.push_back({fields[0], {}});
    result[at->second].rows.push_back(row);
  }
  // getline also ends the loop on a read error; bad() tells that from the end of the file.
  if (file.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  *subjects = std::move(result);
  return true;
}

}  // namespace recognition_eval

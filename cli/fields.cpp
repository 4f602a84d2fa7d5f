/*
 * Cuts an input line into views of its fields without copying, so the line's storage must outlive
 * the results.
 */
#include "cli/fields.h"

namespace cli {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// An empty line counts as blank; one holding a carriage return does not, so that has to be
// stripped first.
bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

std::vector<std::string_view> SplitOnWhiteSpace(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    // Trailing white space leaves start at the end of the line; the test keeps that from becoming
    // an empty field.
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

std::vector<std::string_view> SplitOnTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      // The last field is added even when empty: a line ending in a tab has an empty last field,
      // and an empty line gives one field.
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

}  // namespace cli

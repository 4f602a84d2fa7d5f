#include "appended_lines.h"

#include <fstream>

namespace e2e {

std::vector<std::string> AppendedLines::ReadNew() {
  std::vector<std::string> lines;
  std::ifstream file(path_, std::ios::binary);
  if (!file) return lines;
  file.seekg(readOffset_);
  std::string line;
  // Only lines that end with a new line are complete: a line being written is read next time.
  while (std::getline(file, line) && !file.eof()) {
    readOffset_ += static_cast<long long>(line.size()) + 1;
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace e2e

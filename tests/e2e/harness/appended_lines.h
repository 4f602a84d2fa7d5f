#pragma once
// Reading a log that programs append whole lines to: each call gives the lines completed since
// the previous call. A line still being written (no line break yet) is given next time.
#include <string>
#include <vector>

namespace e2e {

class AppendedLines {
 public:
  explicit AppendedLines(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // The complete lines added since the last call (none when the file does not exist yet).
  std::vector<std::string> ReadNew();

 private:
  std::string path_;
  long long readOffset_ = 0;
};

}  // namespace e2e

#pragma once
// A temporary directory for tests of attributes and queries, removed with its contents.
#include <string>

namespace platform_test {

class TemporaryStore {
 public:
  TemporaryStore();   // under $TMPDIR (else /tmp)
  ~TemporaryStore();  // removes the directory and everything in it
  TemporaryStore(const TemporaryStore&) = delete;
  TemporaryStore& operator=(const TemporaryStore&) = delete;

  const std::string& Path() const { return path_; }
  std::string PathOf(const std::string& name) const { return path_ + "/" + name; }
  // Creates a one-byte regular file `name` and gives its path.
  std::string CreateFile(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace platform_test

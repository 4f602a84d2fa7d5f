/*
 * Creates a uniquely named directory on construction, makes small files in it on request and
 * deletes the whole tree on destruction.
 */
#include "temporary_store.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace platform_test {

TemporaryStore::TemporaryStore() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                        "/platform-test.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable copy ending in NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TemporaryStore::~TemporaryStore() {
  // Takes the error of remove_all, which would otherwise throw out of a destructor and end the
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryStore::CreateFile(const std::string& name) const {
  const std::string path = PathOf(name);
  std::ofstream(path).put('x');
  return path;
}

}  // namespace platform_test

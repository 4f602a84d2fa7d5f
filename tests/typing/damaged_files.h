#pragma once
// What can stand where a program's private file should be: each kind made at a path, and a
// guard that keeps a test of a FIFO from waiting for ever on a reader that opens it blocking.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace damaged_files {

enum class Kind {
  kEmpty,           // a regular file of no bytes
  kFifo,            // a named pipe without a writer
  kLinkToDevZero,   // a symbolic link to /dev/zero (endless)
  kLinkToAFile,     // a symbolic link to a regular file that holds `text`
  kDirectory,       // a folder
  kLargerThan,      // a regular file of `bytes` + 1 bytes
};

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kEmpty: return "AnEmptyFile";
    case Kind::kFifo: return "AFifo";
    case Kind::kLinkToDevZero: return "ALinkToDevZero";
    case Kind::kLinkToAFile: return "ALinkToAFile";
    case Kind::kDirectory: return "ADirectory";
    case Kind::kLargerThan: return "AFileOverTheBound";
  }
  return "?";
}

// Makes `kind` at `path` (its folder exists). `text` is the content a link's target holds;
// `bytes` the bound a kLargerThan file exceeds by one byte.
inline bool Make(Kind kind, const std::string& path, const std::string& text = {},
                 std::size_t bytes = 0) {
  namespace fs = std::filesystem;
  std::error_code error;
  switch (kind) {
    case Kind::kEmpty:
      return bool(std::ofstream(path));
    case Kind::kFifo:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Kind::kLinkToDevZero:
      fs::create_symlink("/dev/zero", path, error);
      return !error;
    case Kind::kLinkToAFile: {
      const std::string target = path + ".target";
      std::ofstream(target) << text;
      fs::create_symlink(target, path, error);
      return !error;
    }
    case Kind::kDirectory:
      return fs::create_directory(path, error) && !error;
    case Kind::kLargerThan: {
      std::ofstream file(path, std::ios::binary);
      const std::string line(99, 'x');
      std::size_t written = 0;
      while (written + 100 <= bytes + 1) {
        file << line << '\n';
        written += 100;
      }
      file << std::string(bytes + 1 - written, 'y');
      return bool(file);
    }
  }
  return false;
}

// Runs `read`, which reads the file at `path`. A read still waiting after a bound far beyond
// any real read is released: opening `path` for writing, again until `read` ends, lets each
// blocking open of a FIFO there go on to its end. False when that was needed.
inline bool FinishesWithoutWaiting(const std::string& path, const std::function<void()>& read) {
  std::future<void> done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
    done.get();
    return true;
  }
  do {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
  done.get();
  return false;
}

}  // namespace damaged_files

#pragma once
// FaultyFiles: a platform::Files that passes every call to the real file system until the
// chosen one, which fails, so that a test shows what a writer leaves behind on a full disk,
// a failing fsync or setxattr, or a crash after any step. kWriteFaults are the three faults a
// durable write of a private file (a profile, the settings, the login tries) must survive with
// its old file whole.
#include <ostream>
#include <string>

#include "platform/core/files.h"

namespace platform_test {

// Which calls a fault hits.
enum class Calls { kAny, kOpen, kWrite, kSync, kAttribute, kRename };

// Once armed, passes every call to the real file system until the `failing`-th call of the
// chosen kind (from 1), which fails. A crash fails every later call of any kind too, as a
// process that died makes none.
class FaultyFiles : public platform::Files {
 public:
  using status_t = platform::status_t;

  FaultyFiles(Calls calls, int failing, bool crash, status_t failure = platform::B_ERROR)
      : calls_(calls), failing_(failing), crash_(crash), failure_(failure) {}

  // Calls before this pass untouched and are not counted.
  void Arm() { armed_ = true; }
  bool Struck() const { return struck_; }

  status_t MakeDirectory(const std::string& path, mode_t mode) const override {
    return Pass(Calls::kAny, [&] { return Real().MakeDirectory(path, mode); });
  }
  status_t MakeSubdirectory(int directory_fd, const std::string& name, mode_t mode) const override {
    return Pass(Calls::kAny, [&] { return Real().MakeSubdirectory(directory_fd, name, mode); });
  }
  status_t CreateFile(const std::string& path, mode_t mode, int* fd) const override {
    return Pass(Calls::kAny, [&] { return Real().CreateFile(path, mode, fd); });
  }
  status_t OpenToChange(const std::string& path, int* fd) const override {
    *fd = -1;
    return Pass(Calls::kOpen, [&] { return Real().OpenToChange(path, fd); });
  }
  status_t Write(int fd, const void* data, size_t size) const override {
    return Pass(Calls::kWrite, [&] { return Real().Write(fd, data, size); });
  }
  status_t Sync(int fd) const override {
    return Pass(Calls::kSync, [&] { return Real().Sync(fd); });
  }
  status_t SyncDirectory(const std::string& path) const override {
    return Pass(Calls::kSync, [&] { return Real().SyncDirectory(path); });
  }
  status_t Touch(int fd) const override {
    return Pass(Calls::kAny, [&] { return Real().Touch(fd); });
  }
  status_t WriteAttribute(int fd, const char* name, platform::type_code type, const void* value,
                          size_t size) const override {
    return Pass(Calls::kAttribute, [&] { return Real().WriteAttribute(fd, name, type, value, size); });
  }
  status_t RemoveAttribute(int fd, const char* name) const override {
    return Pass(Calls::kAttribute, [&] { return Real().RemoveAttribute(fd, name); });
  }
  status_t Remove(const std::string& path) const override {
    return Pass(Calls::kAny, [&] { return Real().Remove(path); });
  }
  status_t RemoveIn(int directory_fd, const std::string& name) const override {
    return Pass(Calls::kAny, [&] { return Real().RemoveIn(directory_fd, name); });
  }
  status_t Rename(int from_directory, const std::string& from, int to_directory,
                  const std::string& to) const override {
    return Pass(Calls::kRename,
                [&] { return Real().Rename(from_directory, from, to_directory, to); });
  }
  status_t Replace(const std::string& from, const std::string& to) const override {
    return Pass(Calls::kRename, [&] { return Real().Replace(from, to); });
  }

 private:
  static const platform::Files& Real() { return platform::SystemFiles(); }

  template <typename Call>
  status_t Pass(Calls kind, Call call) const {
    if (!armed_) return call();
    if (struck_ && crash_) return platform::B_ERROR;
    if (calls_ == Calls::kAny || calls_ == kind) {
      if (++seen_ == failing_) {
        struck_ = true;
        return failure_;
      }
    }
    return call();
  }

  Calls calls_;
  int failing_;
  bool crash_;
  status_t failure_;
  mutable int seen_ = 0;
  mutable bool struck_ = false;
  bool armed_ = false;
};

// One fault of a durable write: the first call of `calls` fails with `failure`; with `crash`
// every later call fails too (the temporary file is then left where it was, as after a real
// crash).
struct WriteFault {
  const char* name;
  Calls calls;
  bool crash;
  platform::status_t failure;

  // A FaultyFiles that strikes as this fault does, armed.
  FaultyFiles Files() const {
    FaultyFiles files(calls, 1, crash, failure);
    files.Arm();
    return files;
  }
};

inline void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

inline constexpr WriteFault kWriteFaults[] = {
    {"AFullDisk", Calls::kWrite, false, platform::B_DEVICE_FULL},
    {"AFailingFsync", Calls::kSync, false, platform::B_ERROR},
    {"ACrashBetweenWriteAndRename", Calls::kRename, true, platform::B_ERROR},
};

}  // namespace platform_test

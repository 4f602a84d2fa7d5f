#pragma once
// LoginThrottle: bounded tries. After kMaxRefusalsInARow refused logins in a row the login
// window refuses further tries for kLockOutMs, so that nobody can try at machine speed; a
// granted login and the end of a lock-out start the count again. With a file, the count and
// the end of a lock-out outlive the program: quitting and starting the editor again does not
// give fresh tries. A damaged tries file (not a regular file, too large, unreadable or not a
// count) gives no fresh tries either: the count goes on with one try left before a lock-out,
// and the file is written again at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace editor {

inline constexpr int32_t kMaxRefusalsInARow = 5;
inline constexpr int kLockOutMs = 30000;
// The largest tries file read: the count takes two short lines (under 60 bytes).
inline constexpr std::size_t kLargestTriesFileBytes = 4096;

class LoginThrottle {
 public:
  // The wall clock in milliseconds (a seam for tests).
  using Clock = std::function<int64_t()>;

  // Without a path the count lives only in this object.
  explicit LoginThrottle(std::string path = {}, Clock now = {});

  // One refused login. True when it is the one that locks the login out (the count then
  // starts again for the tries after the lock-out).
  bool Refused();
  void Granted();
  int32_t RefusalsInARow() const { return refusals_; }
  // What is left of a lock-out that began earlier (also in an earlier run); 0 when none.
  int64_t RemainingLockOutMs() const;

  // Where the user's tries are kept: beside the recognition profiles.
  static std::string DefaultPath();

 private:
  void Load();
  void Save() const;

  std::string path_;
  Clock now_;
  int32_t refusals_ = 0;
  int64_t locked_until_ms_ = 0;
};

}  // namespace editor

#pragma once
// LoginThrottle: bounded tries. After kMaxRefusalsInARow refused logins in a row the login
// window refuses further tries for kLockOutMs, so that nobody can try at machine speed; a
// granted login and the end of a lock-out start the count again.
#include <cstdint>

namespace editor {

inline constexpr int32_t kMaxRefusalsInARow = 5;
inline constexpr int kLockOutMs = 30000;

class LoginThrottle {
 public:
  // One refused login. True when it is the one that locks the login out (the count then
  // starts again for the tries after the lock-out).
  bool Refused() {
    if (++refusals_ < kMaxRefusalsInARow) return false;
    refusals_ = 0;
    return true;
  }
  void Granted() { refusals_ = 0; }
  int32_t RefusalsInARow() const { return refusals_; }

 private:
  int32_t refusals_ = 0;
};

}  // namespace editor

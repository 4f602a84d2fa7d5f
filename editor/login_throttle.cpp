#include "editor/login_throttle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"

namespace editor {
namespace {

int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LoginThrottle::LoginThrottle(std::string path, Clock now)
    : path_(std::move(path)), now_(now ? std::move(now) : Clock(WallClockMs)) {
  Load();
}

std::string LoginThrottle::DefaultPath() {
  const std::string folder = recognition::ProfileDirectory();
  return folder.empty() ? std::string() : folder + "/login-tries";
}

bool LoginThrottle::Refused() {
  const bool locks = ++refusals_ >= kMaxRefusalsInARow;
  if (locks) {
    refusals_ = 0;
    locked_until_ms_ = now_() + kLockOutMs;
  }
  Save();
  return locks;
}

void LoginThrottle::Granted() {
  refusals_ = 0;
  locked_until_ms_ = 0;
  Save();
}

int64_t LoginThrottle::RemainingLockOutMs() const {
  // A clock set back never makes a lock-out longer than one lock-out.
  return std::clamp<int64_t>(locked_until_ms_ - now_(), 0, kLockOutMs);
}

void LoginThrottle::Load() {
  if (path_.empty()) return;
  std::string text;
  if (recognition::ReadWholeFile(path_, &text) != platform::B_OK) return;
  std::istringstream in(text);
  std::string refusalsKey, untilKey;
  int32_t refusals = 0;
  int64_t until = 0;
  // A damaged file counts as no earlier tries.
  if (!(in >> refusalsKey >> refusals >> untilKey >> until) || refusalsKey != "refusals" ||
      untilKey != "locked_until_ms" || refusals < 0 || refusals >= kMaxRefusalsInARow)
    return;
  refusals_ = refusals;
  locked_until_ms_ = until;
}

void LoginThrottle::Save() const {
  if (path_.empty()) return;
  const std::string text = "refusals " + std::to_string(refusals_) + "\nlocked_until_ms " +
                           std::to_string(locked_until_ms_) + "\n";
  std::string error;
  if (recognition::WritePrivateFile(path_, text, &error) != platform::B_OK)
    std::fprintf(stderr, "scribio: could not keep the count of refused logins: %s\n", error.c_str());
}

}  // namespace editor

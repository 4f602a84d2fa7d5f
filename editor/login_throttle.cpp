#include "editor/login_throttle.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "typing/recognition/private_file.h"
#include "typing/recognition/profile_file.h"

namespace editor {
namespace {

std::string TriesText(int32_t refusals, int64_t locked_until_ms) {
  return "refusals " + std::to_string(refusals) + "\nlocked_until_ms " +
         std::to_string(locked_until_ms) + "\n";
}

// Exactly the text Save writes: "refusals <0..5>\nlocked_until_ms <ms since 1970, >= 0>\n"
// (5: an undecided login completed the count and the program ended before the login did).
bool ParseTries(const std::string& text, int32_t* refusals, int64_t* locked_until_ms) {
  std::istringstream in(text);
  std::string refusals_key, until_key;
  int32_t count = -1;
  int64_t until = -1;
  if (!(in >> refusals_key >> count >> until_key >> until)) return false;
  if (count < 0 || count > kMaxRefusalsInARow || until < 0) return false;
  // Nothing before, between or after the two items: the text is the one Save writes.
  if (text != TriesText(count, until)) return false;
  *refusals = count;
  *locked_until_ms = until;
  return true;
}

int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

LoginThrottle::LoginThrottle(std::string path, Clock now, const platform::Files& files)
    : path_(std::move(path)), now_(now ? std::move(now) : Clock(WallClockMs)), files_(&files) {
  Load();
}

std::string LoginThrottle::DefaultPath() {
  const std::string folder = recognition::ProfileDirectory();
  return folder.empty() ? std::string() : folder + "/login-tries";
}

bool LoginThrottle::Refused() {
  const bool locks = ++refusals_ >= kMaxRefusalsInARow;
  if (locks) {
    BeginLockOut();
    return true;
  }
  Save();
  return false;
}

void LoginThrottle::CountUndecided() {
  // Written before the user learns that the login goes on. A count completed here stays at
  // kMaxRefusalsInARow until the login ends; a start that reads it begins the lock-out.
  refusals_ = std::min(refusals_ + 1, kMaxRefusalsInARow);
  Save();
}

bool LoginThrottle::EndUndecided() {
  if (refusals_ < kMaxRefusalsInARow) return false;
  BeginLockOut();
  return true;
}

void LoginThrottle::Granted() {
  refusals_ = 0;
  locked_until_ms_ = 0;
  Save();
}

void LoginThrottle::BeginLockOut() {
  refusals_ = 0;
  locked_until_ms_ = now_() + kLockOutMs;
  Save();
}

int64_t LoginThrottle::RemainingLockOutMs() const {
  // A clock set back never makes a lock-out longer than one lock-out.
  return std::clamp<int64_t>(locked_until_ms_ - now_(), 0, kLockOutMs);
}

void LoginThrottle::Load() {
  if (path_.empty()) return;
  const platform::Result<std::string> read =
      recognition::ReadRegularFile(path_, kLargestTriesFileBytes);
  if (read.status().code() == platform::B_ENTRY_NOT_FOUND) return;  // no earlier tries
  std::string error = read.status().message();
  if (read.ok()) {
    if (ParseTries(*read, &refusals_, &locked_until_ms_)) {
      // An undecided login completed the count and the program ended before the login did:
      // the lock-out begins now. Otherwise the count is written back, to learn that it can be.
      if (refusals_ >= kMaxRefusalsInARow) BeginLockOut();
      if (!Save()) CannotKeep();
      return;
    }
    error = path_ + " is not a count of refused logins";
  }
  // A damaged file (unreadable, not a regular file, too large, or not a count) must not hand
  // out fresh tries, nor lock out a user who refused nothing: the count goes on as if every
  // try but the last were refused, so the next refusal locks out. The count is written again
  // at once, which also replaces a link, FIFO or device standing in the file's place.
  Note("the count of refused logins is damaged (" + error + "); one try is left");
  refusals_ = kMaxRefusalsInARow - 1;
  locked_until_ms_ = 0;
  if (!Save()) CannotKeep();
}

void LoginThrottle::CannotKeep() {
  // Each start would give fresh tries: each start begins with a lock-out instead, and one
  // try is left after it.
  unkept_ = path_;
  refusals_ = kMaxRefusalsInARow - 1;
  locked_until_ms_ = now_() + kLockOutMs;
}

bool LoginThrottle::Save() {
  if (path_.empty()) return true;
  const platform::Status saved =
      recognition::WritePrivateFile(path_, TriesText(refusals_, locked_until_ms_), *files_);
  if (!saved.ok()) Note("could not keep the count of refused logins: " + saved.message());
  return saved.ok();
}

void LoginThrottle::Note(const std::string& line) {
  note_ += (note_.empty() ? "" : "; ") + line;
}

std::string LoginThrottle::TakeNote() {
  std::string note = std::move(note_);
  note_.clear();
  return note;
}

}  // namespace editor

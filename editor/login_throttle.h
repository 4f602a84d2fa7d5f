#pragma once
// LoginThrottle: bounded tries. After kMaxRefusalsInARow refused logins in a row the login
// window refuses further tries for kLockOutMs, so that nobody can try at machine speed; a
// granted login and the end of a lock-out start the count again. With a file, the count and
// the end of a lock-out outlive the program: quitting and starting the editor again does not
// give fresh tries. A damaged tries file (not a regular file, too large, unreadable or not a
// count) gives no fresh tries either: the count goes on with one try left before a lock-out,
// and the file is written again at once. A file that cannot be written (a folder in its place,
// a folder or file the user may not write) cannot keep the count at all: every start then
// begins with a lock-out (Unkept names the file to remove). What went wrong with the file
// (read damaged, a count not written) is kept as a line for the program's log (TakeNote): the
// throttle itself writes nowhere but the tries file.
//
// A login still undecided (a step-up login that asked for another typing) counts as a refusal
// at once, before the user sees that it goes on, so that ending the program then saves the
// impostor nothing; a grant later in the same login clears the count as any grant does. When
// that refusal completes the count, the lock-out waits for the login's end (EndUndecided), or,
// when the program ended meanwhile, begins at the next start.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/files.h"

namespace editor {

inline constexpr int32_t kMaxRefusalsInARow = 5;
inline constexpr int kLockOutMs = 30000;
// The largest tries file read: the count takes two short lines (under 60 bytes).
inline constexpr std::size_t kLargestTriesFileBytes = 4096;

class LoginThrottle {
 public:
  // The wall clock in milliseconds (a seam for tests).
  using Clock = std::function<int64_t()>;

  // Without a path the count lives only in this object. The count is written through `files`
  // (recognition::WritePrivateFile), which must outlive the object.
  explicit LoginThrottle(std::string path = {}, Clock now = {},
                         const platform::Files& files = platform::SystemFiles());

  // One refused login. True when it is the one that locks the login out (the count then
  // starts again for the tries after the lock-out).
  bool Refused();
  // A login that is still undecided counts as one refused login now; a lock-out this
  // completes begins at EndUndecided.
  void CountUndecided();
  // The login counted by CountUndecided ended without a grant (refused, given up). True when
  // its refusal completed the count: the lock-out begins now.
  bool EndUndecided();
  void Granted();
  int32_t RefusalsInARow() const { return refusals_; }
  // What is left of a lock-out that began earlier (also in an earlier run); 0 when none.
  int64_t RemainingLockOutMs() const;
  // The tries file when it cannot keep the count (this start then began with a lock-out);
  // empty when it can.
  const std::string& Unkept() const { return unkept_; }
  // What went wrong with the tries file since the last call (a damaged file was read, the
  // count could not be written), as one line for the program's log; empty when nothing did.
  std::string TakeNote();

  // Where the user's tries are kept: beside the recognition profiles.
  static std::string DefaultPath();

 private:
  void Load();
  // Writes the count; false (and a note) when it could not be written.
  bool Save();
  void Note(const std::string& line);
  void BeginLockOut();
  // The file cannot keep the count: a lock-out begins now.
  void CannotKeep();

  std::string path_;
  Clock now_;
  const platform::Files* files_;
  int32_t refusals_ = 0;
  int64_t locked_until_ms_ = 0;
  std::string unkept_;  // the file, when it cannot keep the count
  std::string note_;    // for TakeNote
};

}  // namespace editor

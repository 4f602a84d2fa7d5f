#pragma once
// Real typists' timings for the scenarios of adaptive recognition (data/*.tsv, rows of
// shared/keystrokes), their scores with the programs' own code, and logins planned from them:
// once a network is learned, each candidate typing is scored with the stored network file and
// the user's profile (the adaptive inputs and the score), and a login's typings and the
// profile's threshold are picked so that every running mean lies well inside where it must lie
// (the threshold in the middle of those that do). So the outcome of each typing is known
// before it is sent.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/cogitron_network.h"
#include "harness/key_typist.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace e2e {

// Every running mean of a planned login lies at least this far inside where it must lie (the
// uncertain band before the last typing, beyond its edge at the last), with the threshold in
// the middle of those that keep it so...
inline constexpr double kPlannedClearance = 0.05;
// ...and, on the rhythm the window saw, at least this far (a typing that falls short is typed
// again).
inline constexpr double kStampedClearance = 0.02;
// A login of two typings is planned when its threshold may move this far either way (a few ms
// of stamp jitter move a score by up to about 0.02); otherwise three typings may leave more.
inline constexpr double kRoomForTwoTypings = 0.04;
// How often a typing is typed again before the scenario gives up on it.
inline constexpr int kTypingAttempts = 4;

// One row of a data file as the harness types it: 9 holds and 8 gaps in whole milliseconds
// (what the X server stamps).
struct RealTyping {
  std::string subject;
  int session = 0;
  int rep = 0;
  Rhythm rhythm;

  std::string Name() const {
    return subject + " session " + std::to_string(session) + " rep " + std::to_string(rep);
  }
};

// A data file: comment lines, a header, then subject, session, rep and 17 values (hold 0, then
// hold k and gap k-1 → k, in microseconds) per line. Empty when it cannot be read.
std::vector<RealTyping> ReadTypings(const std::string& path);

// Scores typings as the programs do with the stored network and the user's profile.
class Scorer {
 public:
  // The profile and network the editor's and the trainer's next login would use; nullptr
  // with `why` when they are not an adaptive recogniser's.
  static std::unique_ptr<Scorer> OfStoredNetwork(std::string* why);

  // The score of a typing stamped with `rhythm`: the mean of the ensemble's outputs for its
  // adaptive inputs (as the server runs each thinking request), fused with its similarity to
  // the user's rows.
  double Score(const Rhythm& rhythm) const;

 private:
  Scorer(recognition::RecognitionProfile profile, std::vector<std::unique_ptr<Cogitron_Network>> networks)
      : profile_(std::move(profile)), networks_(std::move(networks)) {}

  recognition::RecognitionProfile profile_;
  std::vector<std::unique_ptr<Cogitron_Network>> networks_;
};

struct ScoredTyping {
  const RealTyping* typing = nullptr;
  double score = 0.0;
};

// Where the running mean of a login's margins (score − threshold) must lie after its k-th of n
// typings, `clearance` away from every edge: inside the uncertain band before the last, beyond
// its edge (or, after the most typings a login takes, the final cut's side) at the last.
struct MeanRange {
  double low = -std::numeric_limits<double>::infinity();
  double high = std::numeric_limits<double>::infinity();
  bool Holds(double mean) const { return mean >= low && mean <= high; }
};
MeanRange WantedMean(size_t k, size_t n, bool grants, double clearance);

// The typings of one login and the profile's threshold for it.
struct LoginPlan {
  std::vector<ScoredTyping> typings;
  double threshold = 0.0;
  bool grants = false;
  double room = 0.0;  // how far the threshold may move, either way, with the plan still holding

  std::string Describe() const;
};

// The login of two typings of `candidates` with the most room, or the one of two or three with
// the most room when no two leave kRoomForTwoTypings; nothing when no threshold in (0, 1]
// keeps every running mean kPlannedClearance inside where it must lie.
std::optional<LoginPlan> PlanLogin(const std::vector<ScoredTyping>& candidates, bool grants);

}  // namespace e2e

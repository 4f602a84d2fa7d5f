#pragma once
// The adaptive recogniser: an 18-8-1 network on z-scored log-time features fused (geometric
// mean) with a scaled-Manhattan similarity to the user's own rows, a threshold fixed at
// enrolment, and an admission rule by which accepted typings join the user's rows so that the
// profile follows the user's typing as it drifts from day to day.
//
// Use, by trainer and editor alike:
//   enrolment  PrepareLearning(book) → send its inputs to the server (layers 18, 8, 1) →
//              kEnsembleNetworks times (each learning gets its own initial weights) →
//              once every one is stored, EnrolProfile(book, learning.figures, their
//              identities) → save;
//   login      AdaptiveInputs(row, profile.figures) → each network's output →
//              EnsembleOutput → ScoreTyping → Accepts; when it accepts, AdmitIfDeserved → save, and when the
//              book changed, relearn: PrepareLearning(profile.book) → on success
//              AdoptRelearnedNetwork (a failed relearn keeps the profile as it was).
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "typing/recognition/sittings.h"
#include "typing/recognition/spread_threshold.h"
#include "typing/recognition/typing_figures.h"
#include "typing/recognition/typing_row.h"

namespace recognition {

inline constexpr int kAdaptiveInputCount = kTimingCount + 1;
// How many networks the adaptive recogniser learns from one book, each from other initial
// weights; a typing is scored with the mean of their outputs (chosen on half of the typists
// and confirmed on the other, docs/recognition.md "Score levers"). A profile names one to
// this many (one: a profile written before the ensemble).
inline constexpr int kEnsembleNetworks = 3;
// An accepted typing joins the user's rows only with a score this far above the threshold...
inline constexpr double kAdmissionMargin = 0.05;
// ...and only when it lies within this share of the user's own 95th-percentile distance d95
// (of the current figures) from the user's rows: a typing that passes only thanks to a network
// sure of it stays out, so one lucky impostor cannot teach the network to accept it.
inline constexpr double kAdmissionDistance = 0.8;
// The user's rows keep the newest this many typings, or as many as the enrolment gave when
// it gave more (sittings on several days), at most kMostUserRows.
inline constexpr std::size_t kKeptUserRows = 50;
inline constexpr std::size_t kMostUserRows = 150;
// The network learns from at most this many of the user's rows, evenly spread over them; the
// figures still come from all of them. Rows of several sittings contradict the impostor rows
// more often than one sitting's (the user's slower days lie among other typists), and 150 user
// rows against 50 impostor rows often kept the learning from reaching its tolerance within
// the pass bound (4 % of three-sitting enrolments; 2 % with 100 rows, 1 % with 50).
inline constexpr std::size_t kLearnedUserRows = 50;

// The figures of a book's user rows and the learning patterns normalised by them: user rows
// target 1.0, then impostor rows target 0.0.
struct AdaptiveLearning {
  TypingFigures figures;
  LearningInputs inputs;
};

// How strict the profile's threshold is: set for an impostor login rate of 5 % (normal) or
// of 1 % (strict, the "Strict login" item).
enum class Strictness { kNormal, kStrict };

// What a user's login is scored with. `figures` belong to the stored networks named by
// `networks` (they normalised their learning inputs; oldest first, the last learned last); `threshold` is fixed at enrolment.
// `sittings` are the trainer's sittings the enrolment was recorded at, oldest first (none for
// a profile written before sittings were kept: then all its user rows are one sitting).
struct RecognitionProfile {
  EnrolmentBook book;
  TypingFigures figures;
  double threshold = 1.0;
  std::vector<std::string> networks;  // identities (profile_file.h), 1 to kEnsembleNetworks
  std::vector<Sitting> sittings;
  Strictness strictness = Strictness::kNormal;
};

// The user rows the network learns from: all of them up to kLearnedUserRows, else that many
// evenly spaced ones (the newest among them), oldest first.
std::vector<TypingRow> LearnedUserRows(const std::vector<TypingRow>& user_rows);

// Builds the learning request's patterns from a book: the figures of all its user rows, the
// patterns of LearnedUserRows and of every impostor row. Fails as ComputeFigures does.
platform::Result<AdaptiveLearning> PrepareLearning(const EnrolmentBook& book);

// exp(−d / d_med) for the typing's scaled-Manhattan distance d to the user's rows.
double Similarity(const TypingRow& row, const TypingFigures& figures);

// The ensemble's output for a typing: the mean of its networks' `outputs` (not empty).
double EnsembleOutput(std::span<const double> outputs);

// The score of a typing: the geometric mean √(output · similarity), high only when both are.
double Score(const TypingRow& row, const TypingFigures& figures, double network_output);
inline double ScoreTyping(const RecognitionProfile& profile, const TypingRow& row,
                          double network_output) {
  return Score(row, profile.figures, network_output);
}

inline bool Accepts(double score, double threshold) { return score >= threshold; }
inline bool Admits(double score, double threshold) {
  return score >= threshold + kAdmissionMargin;
}
// Whether the typing lies close enough to the user's rows to join them: distance at most
// `share` × d95 of the figures.
bool CloseEnoughToAdmit(const TypingRow& row, const TypingFigures& figures,
                        double share = kAdmissionDistance);

// Appends the typing to the user's rows; beyond kKeptUserRows (or the rows' count before it,
// when larger, at most kMostUserRows) the oldest is dropped.
void AddUserRow(EnrolmentBook& book, const TypingRow& row);

// After an accepted login: adds the typing to the profile's user rows when Admits and
// CloseEnoughToAdmit (with `distance_share`) hold. True when the book changed (then the
// network should be learned again).
bool AdmitIfDeserved(RecognitionProfile& profile, const TypingRow& row, double score,
                     double distance_share = kAdmissionDistance);

// The threshold fixed at enrolment. One sitting (at most kKeptUserRows user rows): the
// spread's threshold (AcceptanceThreshold), whose measured step-up login FAR on
// shared/keystrokes is 4.9 %, within the chosen 5 %, at a lower FRR than the chosen-rate rule
// gives (0.161 against 0.204). Rows of several sittings spread wider, the spread's threshold
// loosens (FAR 11.4 %), and the threshold is set for the chosen impostor rate
// (ImpostorRateThreshold).
// Strict: the chosen-rate rule with its strict constants (kStrictRateRule) for one sitting
// and several alike, never below the normal threshold, as neither the enrolment's 50 impostor rows at the normal proxy nor the
// spread's threshold scaled down kept the login FAR within 1 % on half A
// (docs/recognition.md, "A strict login").
double EnrolmentThreshold(const EnrolmentBook& book, const TypingFigures& figures,
                          Strictness strictness = Strictness::kNormal);

// The profile of a freshly enrolled user; its threshold is EnrolmentThreshold's.
RecognitionProfile EnrolProfile(const EnrolmentBook& book, const TypingFigures& figures,
                                std::vector<std::string> networks,
                                Strictness strictness = Strictness::kNormal);

// Another strictness for a profile: its threshold is derived again from the profile's rows and
// figures (EnrolmentThreshold), with the networks it has.
void SetStrictness(RecognitionProfile& profile, Strictness strictness);

// After a relearn of the profile's book succeeded: the new networks and their figures; the
// threshold stays as fixed at enrolment.
void AdoptRelearnedNetwork(RecognitionProfile& profile, const TypingFigures& figures,
                           std::vector<std::string> networks);

}  // namespace recognition

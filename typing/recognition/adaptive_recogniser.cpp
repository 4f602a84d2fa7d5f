/*
 * Turns an enrolment book into learning patterns, scores a typing against the user's rows and the
 * networks' outputs, and lets a well-scored typing into the book. The same figures must serve a
 * network's learning and its scoring, since they normalise its inputs, so figures and network
 * names change together in the profile. The threshold is derived apart from them, at enrolment or
 * when the strictness is set, and stays put when rows are admitted or a network is relearned.
 */
#include "typing/recognition/adaptive_recogniser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "typing/recognition/impostor_rate.h"

namespace recognition {

// With up to kLearnedUserRows rows the step back is exactly one and every row is taken. With 60
// rows, 50 are taken: the last k gives index 59, the first 59 - (49 * 60) / 50 = 1. An empty book
// takes none, so the division by take is never reached.
std::vector<TypingRow> LearnedUserRows(const std::vector<TypingRow>& user_rows) {
  const std::size_t n = user_rows.size();
  const std::size_t take = std::min(kLearnedUserRows, n);
  std::vector<TypingRow> learned;
  learned.reserve(take);
  // Evenly spaced, counted back from the newest row, oldest first.
  for (std::size_t k = 0; k < take; ++k) learned.push_back(user_rows[n - 1 - ((take - 1 - k) * n) / take]);
  return learned;
}

platform::Result<AdaptiveLearning> PrepareLearning(const EnrolmentBook& book) {
  platform::Result<TypingFigures> figures = ComputeFigures(book.user_rows);
  if (!figures.ok()) return figures.status();
  AdaptiveLearning result;
  result.figures = *figures;
  for (const TypingRow& row : LearnedUserRows(book.user_rows)) {
    result.inputs.inputs.push_back(AdaptiveInputs(row, result.figures));
    result.inputs.targets.push_back(1.0);
  }
  for (const TypingRow& row : book.impostor_rows) {
    result.inputs.inputs.push_back(AdaptiveInputs(row, result.figures));
    result.inputs.targets.push_back(0.0);
  }
  return result;
}

// 1.0 at distance 0 and about 0.37 at a distance of d_med; it needs a d_med above zero.
double Similarity(const TypingRow& row, const TypingFigures& figures) {
  return std::exp(-ScaledManhattan(row, figures) / figures.d_med);
}

double EnsembleOutput(std::span<const double> outputs) {
  double sum = 0.0;
  for (double output : outputs) sum += output;
  return outputs.empty() ? 0.0 : sum / double(outputs.size());
}

// A negative output counts as 0, since the square root of a negative product would be NaN. An
// output of 0.81 at distance d_med gives √(0.81 · 0.368), about 0.55.
double Score(const TypingRow& row, const TypingFigures& figures, double network_output) {
  return std::sqrt(std::max(network_output, 0.0) * Similarity(row, figures));
}

bool CloseEnoughToAdmit(const TypingRow& row, const TypingFigures& figures, double share) {
  return ScaledManhattan(row, figures) <= share * figures.d95;
}

void AddUserRow(EnrolmentBook& book, const TypingRow& row) {
  // Counted before the new row goes in, so a larger enrolment keeps its size: 120 rows stay 120,
  // with the oldest dropped for the newest. A book of 20 grows to 50 and then slides.
  const std::size_t kept =
      std::min(std::max(kKeptUserRows, book.user_rows.size()), kMostUserRows);
  book.user_rows.push_back(row);
  if (book.user_rows.size() > kept)
    book.user_rows.erase(book.user_rows.begin(), book.user_rows.end() - std::ptrdiff_t(kept));
}

bool AdmitIfDeserved(RecognitionProfile& profile, const TypingRow& row, double score,
                     double distance_share) {
  // Both tests use the profile as it stands before the row joins. A refused typing leaves the book
  // untouched, and an admitted one changes the rows alone, not the figures.
  if (!Admits(score, profile.threshold) ||
      !CloseEnoughToAdmit(row, profile.figures, distance_share))
    return false;
  AddUserRow(profile.book, row);
  return true;
}

double EnrolmentThreshold(const EnrolmentBook& book, const TypingFigures& figures,
                          Strictness strictness) {
  // AddUserRow never takes a book of at most kKeptUserRows rows past that number, so admissions do
  // not switch a profile from one rule to the other.
  const double normal = book.user_rows.size() <= kKeptUserRows
                            ? AcceptanceThreshold(figures)
                            : ImpostorRateThreshold(book, figures);
  if (strictness == Strictness::kNormal) return normal;
  // Impostor rows far from the user's let the strict rule sink to its floor, which may lie
  // below the normal threshold: strict is never looser than normal.
  return std::max(normal, ImpostorRateThreshold(book, figures, kStrictRateRule));
}

RecognitionProfile EnrolProfile(const EnrolmentBook& book, const TypingFigures& figures,
                                std::vector<std::string> networks, Strictness strictness) {
  RecognitionProfile profile;
  profile.book = book;
  profile.figures = figures;
  profile.threshold = EnrolmentThreshold(book, figures, strictness);
  profile.networks = std::move(networks);
  profile.strictness = strictness;
  return profile;
}

void SetStrictness(RecognitionProfile& profile, Strictness strictness) {
  profile.strictness = strictness;
  // Uses the rows and figures of now, so after admissions or a relearn even the same strictness
  // can give another threshold than enrolment did.
  profile.threshold = EnrolmentThreshold(profile.book, profile.figures, strictness);
}

void AdoptRelearnedNetwork(RecognitionProfile& profile, const TypingFigures& figures,
                           std::vector<std::string> networks) {
  profile.figures = figures;
  profile.networks = std::move(networks);
}

}  // namespace recognition

#include "typing/recognition/adaptive_recogniser.h"

#include <cmath>
#include <utility>

namespace recognition {

platform::status_t PrepareLearning(const EnrolmentBook& book, AdaptiveLearning* learning,
                                   std::string* error) {
  AdaptiveLearning result;
  const platform::status_t status = ComputeFigures(book.user_rows, &result.figures, error);
  if (status != platform::B_OK) return status;
  for (const TypingRow& row : book.user_rows) {
    result.inputs.inputs.push_back(AdaptiveInputs(row, result.figures));
    result.inputs.targets.push_back(1.0);
  }
  for (const TypingRow& row : book.impostor_rows) {
    result.inputs.inputs.push_back(AdaptiveInputs(row, result.figures));
    result.inputs.targets.push_back(0.0);
  }
  *learning = std::move(result);
  return platform::B_OK;
}

double Similarity(const TypingRow& row, const TypingFigures& figures) {
  return std::exp(-ScaledManhattan(row, figures) / figures.d_med);
}

double Score(const TypingRow& row, const TypingFigures& figures, double network_output) {
  return (network_output + Similarity(row, figures)) / 2.0;
}

double AcceptanceThreshold(const TypingFigures& figures) {
  return (kNetworkThreshold + std::exp(-figures.d95 / figures.d_med)) / 2.0;
}

void AddUserRow(EnrolmentBook& book, const TypingRow& row) {
  book.user_rows.push_back(row);
  if (book.user_rows.size() > kKeptUserRows)
    book.user_rows.erase(book.user_rows.begin(),
                         book.user_rows.end() - std::ptrdiff_t(kKeptUserRows));
}

bool AdmitIfDeserved(RecognitionProfile& profile, const TypingRow& row, double score) {
  if (!Admits(score, profile.threshold)) return false;
  AddUserRow(profile.book, row);
  return true;
}

RecognitionProfile EnrolProfile(const EnrolmentBook& book, const TypingFigures& figures,
                                std::string network) {
  RecognitionProfile profile;
  profile.book = book;
  profile.figures = figures;
  profile.threshold = AcceptanceThreshold(figures);
  profile.network = std::move(network);
  return profile;
}

void AdoptRelearnedNetwork(RecognitionProfile& profile, const TypingFigures& figures,
                           std::string network) {
  profile.figures = figures;
  profile.network = std::move(network);
}

}  // namespace recognition

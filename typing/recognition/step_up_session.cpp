/*
 * Passes scores to the login and stores each row and score at the same index for admission.
 */
#include "typing/recognition/step_up_session.h"

namespace recognition {

LoginStep StepUpSession::Add(const TypingRow& row, double score) {
  const LoginStep step = login_.Add(score, profile_.threshold);
  rows_.push_back(row);
  scores_.push_back(score);
  return step;
}

bool StepUpSession::AdmitTypings() {
  bool changed = false;
  // AdmitIfDeserved stands left of ||, so an earlier change cannot skip it.
  for (std::size_t k = 0; k < rows_.size(); ++k)
    changed = AdmitIfDeserved(profile_, rows_[k], scores_[k]) || changed;
  return changed;
}

}  // namespace recognition

#pragma once
// A recogniser as the measurement uses it: enrolled from a case's book, then scoring typings,
// deciding them, admitting accepted ones and learning again after a session.
#include <memory>

#include "bench/recognition_eval_protocol.h"
#include "bench/recognition_eval_run.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/typing_row.h"

namespace recognition_eval {

// What a recogniser in use holds, and how it scores and decides.
class Recognition {
 public:
  virtual ~Recognition() = default;
  virtual double Score(const recognition::TypingRow& row) = 0;
  virtual bool Accepts(double score) const = 0;
  // The score a typing needs (fixed for the run): Accepts is score ≥ Threshold, for the
  // plain recogniser score > Threshold.
  virtual double Threshold() const = 0;
  // After an accepted typing: whether it joined the user's rows.
  virtual bool Admit(const recognition::TypingRow&, double) { return false; }
  // At the end of a session: learns the network again when the rows changed.
  virtual void EndSession(int, RunResult&) {}
};

// Enrols the case's user; the network is kept even when training hit the pass bound, so that
// such an enrolment is measured too (it is counted as not converged in `result`). Null, with
// result.error, when the enrolment could not be made.
// `strictness`: the adaptive profile's (the rule its threshold is set by). `networks_learned`:
// the adaptive recogniser's ensemble, networks learned from the same book from different
// initial weights whose outputs are averaged (1: the programs' single network); the enrolment
// counts as converged only when every member's learning did, and a relearn replaces the
// members only when every one converged.
std::unique_ptr<Recognition> Enrol(const EvalCase& eval_case, Recogniser recogniser,
                                   double admission_distance, RunResult& result,
                                   recognition::Strictness strictness = recognition::Strictness::kNormal,
                                   int networks_learned = 1);

}  // namespace recognition_eval

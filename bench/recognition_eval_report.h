#pragma once
// What the measurement prints: a table per recogniser with one line per subject, then, last,
// one summary line per recogniser (and with an attack one more line each):
//   RECOGNITION <name> EER=… FRR=… FAR=… FRR_S2=… FRR_S5=… FRR_S8=… NOT_CONVERGED=…
//   ATTACK <name> ADMITTED_RUNS=… ATTACKER_S8=… FAR_OTHERS=…
// Rates are fractions. EER is the mean of the runs' equal error rates; FRR, FAR and the
// per-session FRR pool every test of every run; NOT_CONVERGED is the share of enrolments whose
// training hit the pass bound.
#include <ostream>
#include <string>
#include <vector>

#include "bench/recognition_eval_run.h"

namespace recognition_eval {

struct RecogniserRuns {
  Recogniser recogniser;
  // runs[subject] holds that subject's runs, one per split.
  std::vector<std::vector<RunResult>> runs;
};

void PrintTable(std::ostream& out, const std::vector<Subject>& subjects, const RecogniserRuns& runs);
void PrintSummary(std::ostream& out, const RecogniserRuns& runs, bool attack);

}  // namespace recognition_eval

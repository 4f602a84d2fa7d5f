#pragma once
// The per-test scores of a measurement as CSV, for plots such as DET curves
// (bench/plot_det.py). One header line, then one line per scored test:
//   recogniser,subject,split,session,typist,score,threshold,accepted
// `typist` is "genuine" (the user's own typing) or "impostor"; `session` is the test session
// (2..8) the score was taken in; `threshold` is the run's decision threshold and `accepted`
// (0 or 1) the recogniser's decision on the score. Attacker tries are not written.
#include <ostream>
#include <string>
#include <vector>

#include "bench/recognition_eval_data.h"
#include "bench/recognition_eval_report.h"

namespace recognition_eval {

void WriteScores(std::ostream& out, const std::vector<Subject>& subjects,
                 const std::vector<RecogniserRuns>& all);

}  // namespace recognition_eval

#pragma once
// The login lines of the measurement, per recogniser, after its summary:
//   LOGIN <name> FRR=… FAR=… TYPINGS_GENUINE=… TYPINGS_IMPOSTOR=… FAR_TARGET=…
//   OPERATING <name> FRR_AT_FAR1=… FRR_AT_FAR5=…
// LOGIN counts logins (one typing each without the step-up) and the mean number of typings a
// login took. OPERATING moves every run's threshold by one offset, swept over the recorded
// scores of single typings (score − threshold), and gives the lowest FRR at which the FAR is
// at most 1 % and 5 %. FAR_TARGET is the impostor login rate the adaptive threshold was set
// for (`far_target`: 0.05 normal, 0.01 strict).
#include <ostream>

#include "bench/recognition_eval_report.h"

namespace recognition_eval {

void PrintLoginSummary(std::ostream& out, const RecogniserRuns& runs, double far_target);

// The lowest rate of genuine margins below an offset among the offsets at which at most
// `far` of the impostor margins reach it (accepted: margin ≥ offset).
double FrrAtFar(std::vector<double> genuine_margins, std::vector<double> impostor_margins,
                double far);

}  // namespace recognition_eval

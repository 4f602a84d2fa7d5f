/*
 * Adds up run results and prints them as a tab-separated table and as summary lines. PrintTable
 * uses a fresh Totals for each subject, PrintSummary a single one for all of them, and both turn
 * counts into fractions only when printing. Tests are pooled while equal error rates are averaged
 * over runs, so a run with more tests weighs more in FRR and FAR but not in EER. A rate without
 * tests behind it comes out as NaN, not as zero.
 */
#include "bench/recognition_eval_report.h"

#include <cmath>
#include <cstdio>

namespace recognition_eval {
namespace {

struct Totals {
  double eer_sum = 0.0;
  int eer_runs = 0;
  long genuine = 0, refused = 0, impostor = 0, accepted = 0;
  std::array<long, kTestSessions> session_tests{}, session_refused{};
  int runs = 0, not_converged = 0, relearns = 0, relearns_failed = 0;
  int admitted_runs = 0;
  long attacker_final = 0, attacker_final_accepted = 0;

  void Add(const RunResult& r) {
    ++runs;
    const double eer = EqualErrorRate(r);
    // A run without genuine or without impostor scores has no equal error rate. Adding its NaN
    // would spoil the whole sum, so eer_runs can be smaller than runs.
    if (!std::isnan(eer)) {
      eer_sum += eer;
      ++eer_runs;
    }
    for (int s = 0; s < kTestSessions; ++s) {
      session_tests[s] += r.genuine_tests[s];
      session_refused[s] += r.genuine_refused[s];
      genuine += r.genuine_tests[s];
      refused += r.genuine_refused[s];
    }
    impostor += r.impostor_tests;
    accepted += r.impostor_accepted;
    if (!r.enrolment_converged) ++not_converged;
    relearns += r.relearns;
    relearns_failed += r.relearns_failed;
    // Counts runs, not typings: one admitted attacker typing weighs as much as twenty.
    if (r.attacker_admitted > 0) ++admitted_runs;
    attacker_final += r.attacker_final_tests;
    attacker_final_accepted += r.attacker_final_accepted;
  }
};

// Called on pooled counts: 5 refusals of 10 and 5 of 90 give 10 / 100 = 0.1, not 0.28, the mean of
// the two rates.
double Rate(long part, long whole) { return whole > 0 ? double(part) / double(whole) : NAN; }

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

}  // namespace

void PrintTable(std::ostream& out, const std::vector<Subject>& subjects,
                const RecogniserRuns& runs) {
  out << "recogniser " << RecogniserName(runs.recogniser) << "\n";
  out << "subject\truns\tEER\tFRR\tFAR";
  for (int s = kFirstTestSession; s <= kLastTestSession; ++s) out << "\tFRR_S" << s;
  out << "\tnot_converged\trelearns\trelearns_failed\n";
  // Both vectors share the index i, so runs.runs must not hold more entries than subjects.
  for (std::size_t i = 0; i < runs.runs.size(); ++i) {
    Totals t;
    for (const RunResult& r : runs.runs[i]) t.Add(r);
    out << subjects[i].name << '\t' << t.runs << '\t' << Fixed(t.eer_sum / t.eer_runs) << '\t'
        << Fixed(Rate(t.refused, t.genuine)) << '\t' << Fixed(Rate(t.accepted, t.impostor));
    for (int s = 0; s < kTestSessions; ++s)
      out << '\t' << Fixed(Rate(t.session_refused[s], t.session_tests[s]));
    out << '\t' << t.not_converged << '\t' << t.relearns << '\t' << t.relearns_failed << '\n';
  }
  out << "\n";
}

void PrintSummary(std::ostream& out, const RecogniserRuns& runs, bool attack) {
  Totals t;
  for (const std::vector<RunResult>& subject : runs.runs)
    for (const RunResult& r : subject) t.Add(r);
  const char* name = RecogniserName(runs.recogniser);
  // Indices 0, 3 and 6 stand for sessions 2, 5 and 8, since index 0 is kFirstTestSession.
  out << "RECOGNITION " << name << " EER=" << Fixed(t.eer_sum / t.eer_runs)
      << " FRR=" << Fixed(Rate(t.refused, t.genuine)) << " FAR=" << Fixed(Rate(t.accepted, t.impostor))
      << " FRR_S2=" << Fixed(Rate(t.session_refused[0], t.session_tests[0]))
      << " FRR_S5=" << Fixed(Rate(t.session_refused[3], t.session_tests[3]))
      << " FRR_S8=" << Fixed(Rate(t.session_refused[6], t.session_tests[6]))
      << " NOT_CONVERGED=" << Fixed(Rate(t.not_converged, t.runs)) << "\n";
  if (attack)
    out << "ATTACK " << name << " ADMITTED_RUNS=" << Fixed(Rate(t.admitted_runs, t.runs))
        << " ATTACKER_S8=" << Fixed(Rate(t.attacker_final_accepted, t.attacker_final))
        << " FAR_OTHERS=" << Fixed(Rate(t.accepted, t.impostor)) << "\n";
}

}  // namespace recognition_eval

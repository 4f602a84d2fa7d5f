/*
 * Condenses all runs of one recogniser into two printed lines. PrintLoginSummary pools the counts
 * for the rates and the mean typings, and pools every score less its own run's threshold, so that
 * runs with different thresholds share one scale. FrrAtFar then reads the refusal rate off those
 * margins at a chosen acceptance rate. A rate with nothing to divide by comes out as NaN, not as a
 * perfect zero.
 */
#include "bench/recognition_eval_login_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace recognition_eval {
namespace {

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

double Rate(double part, double whole) { return whole > 0 ? part / whole : NAN; }

}  // namespace

double FrrAtFar(std::vector<double> genuine, std::vector<double> impostor, double far) {
  if (genuine.empty() || impostor.empty()) return NAN;
  std::sort(genuine.begin(), genuine.end());
  std::sort(impostor.begin(), impostor.end(), std::greater<double>());
  // At most `allowed` impostor margins may reach the offset: the offset just above the
  // (allowed + 1)-th highest one.
  const std::size_t allowed = std::size_t(std::floor(far * double(impostor.size()) + 1e-9));
  // With 200 impostor margins and far = 0.01, allowed is 2 and the offset is the next double above
  // impostor[2], the third highest, so at most two reach it, fewer if they tie with it. A higher
  // offset could only refuse more genuine margins. When all impostors may pass, minus infinity
  // refuses nobody.
  const double offset = allowed >= impostor.size()
                            ? -std::numeric_limits<double>::infinity()
                            : std::nextafter(impostor[allowed], std::numeric_limits<double>::infinity());
  const std::size_t refused = std::size_t(
      std::lower_bound(genuine.begin(), genuine.end(), offset) - genuine.begin());
  return double(refused) / double(genuine.size());
}

void PrintLoginSummary(std::ostream& out, const RecogniserRuns& runs, double far_target) {
  double logins = 0, refused = 0, impostor_logins = 0, impostor_granted = 0;
  double genuine_typings = 0, impostor_typings = 0;
  std::vector<double> genuine_margins, impostor_margins;
  for (const std::vector<RunResult>& subject : runs.runs)
    for (const RunResult& r : subject) {
      for (int s = 0; s < kTestSessions; ++s) {
        logins += r.genuine_tests[s];
        refused += r.genuine_refused[s];
      }
      impostor_logins += r.impostor_tests;
      impostor_granted += r.impostor_accepted;
      long genuine_tests = 0;
      for (int tests : r.genuine_tests) genuine_tests += tests;
      // Runs that did not count logins spent one typing on each test, so their number of tests
      // serves as the number of typings.
      genuine_typings += double(r.logins.counted ? r.logins.genuine_typings : genuine_tests);
      impostor_typings += double(r.logins.counted ? r.logins.impostor_typings : r.impostor_tests);
      for (double score : r.genuine_scores) genuine_margins.push_back(score - r.threshold);
      for (double score : r.impostor_scores) impostor_margins.push_back(score - r.threshold);
    }
  const char* name = RecogniserName(runs.recogniser);
  out << "LOGIN " << name << " FRR=" << Fixed(Rate(refused, logins))
      << " FAR=" << Fixed(Rate(impostor_granted, impostor_logins))
      << " TYPINGS_GENUINE=" << Fixed(Rate(genuine_typings, logins))
      << " TYPINGS_IMPOSTOR=" << Fixed(Rate(impostor_typings, impostor_logins))
      << " FAR_TARGET=" << Fixed(far_target) << "\n";
  out << "OPERATING " << name << " FRR_AT_FAR1=" << Fixed(FrrAtFar(genuine_margins, impostor_margins, 0.01))
      << " FRR_AT_FAR5=" << Fixed(FrrAtFar(genuine_margins, impostor_margins, 0.05)) << "\n";
}

}  // namespace recognition_eval

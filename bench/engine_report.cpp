/*
 * Collects times while the benchmarks run and turns them into ratios afterwards. The library calls
 * ReportRuns with finished runs, which are filed by benchmark name in measured_; Print_Summary
 * then looks the names up through Time. Print_Summary therefore has to come after the run, and a
 * name missing from the map shows as a negative time, not as an error.
 */
#include "bench/engine_report.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "bench/engine_patterns.h"

namespace {

// Colour only on a terminal, so that redirected output holds no escape codes.
benchmark::ConsoleReporter::OutputOptions Console_Options() {
  return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                               : benchmark::ConsoleReporter::OO_Tabular;
}

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

RatioReporter::RatioReporter() : benchmark::ConsoleReporter(Console_Options()) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    // With repetitions the library also reports mean, deviation and similar aggregates; letting
    // them in would mix them with the measured times.
    if (run.run_type != Run::RT_Iteration && !median) continue;
    Measured& measured = measured_[run.run_name.function_name];
    // The adjusted time is per iteration in the run's own unit. The multiplier is units per
    // second, so 2.5 ms becomes 2.5 · 1e9 / 1e3 = 2,500,000 ns.
    const double nanoseconds =
        run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    if (median)
      measured.median = nanoseconds;
    else
      measured.nanoseconds.push_back(nanoseconds);
    const auto passes = run.counters.find("passes");
    if (passes != run.counters.end()) measured.passes = passes->second.value;
    const auto converged = run.counters.find("converged");
    if (converged != run.counters.end()) measured.converged = converged->second.value > 0.5;
  }
  // Passes on the full list, including runs skipped above, so the console still shows errors and
  // aggregates.
  ConsoleReporter::ReportRuns(runs);
}

// Single repetitions take precedence over the reported median. An even count averages the middle
// two: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. Sorting a copy keeps measured_ unchanged.
double RatioReporter::Time(const std::string& name) const {
  const auto found = measured_.find(name);
  if (found == measured_.end()) return -1.0;
  if (found->second.nanoseconds.empty()) return found->second.median;
  std::vector<double> times = found->second.nanoseconds;
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
}

void RatioReporter::Print_Ratios(std::ostream& out, const char* title, const char* engine,
                                 const char* fann, const char* reference,
                                 const char* virtual_walks) const {
  const double e = Time(engine);
  const double f = Time(fann);
  const double r = Time(reference);
  const double v = Time(virtual_walks);
  // Both times must be positive, which keeps the -1 of a benchmark that did not run out of the
  // quotient. 1200 ns against 1000 ns gives "1.20".
  const auto ratio = [](double a, double b) {
    return a > 0.0 && b > 0.0 ? Format("%.2f", a / b) : std::string("n/a");
  };
  out << title << ": engine/FANN = " << ratio(e, f) << ", engine/reference = " << ratio(e, r);
  out << "   (engine " << (e > 0 ? Format("%.1f ns", e) : "n/a") << ", FANN "
      << (f > 0 ? Format("%.1f ns", f) : "n/a") << ", reference "
      << (r > 0 ? Format("%.1f ns", r) : "n/a") << ")\n";
  if (e > 0.0 && f > 0.0 && r > 0.0) {
    // The verdicts use the unrounded ratios: 1.004 against FANN prints as 1.00 yet counts as
    // MISSED.
    const bool fann_met = e / f <= kTargetVersusFann;
    const bool reference_met = e / r <= kTargetVersusReference;
    const bool stretch_met = e / r <= kStretchVersusReference;
    out << "    targets: engine/FANN <= " << Format("%.2f", kTargetVersusFann) << ' '
        << (fann_met ? "met" : "MISSED") << "; engine/reference <= "
        << Format("%.2f", kTargetVersusReference) << ' ' << (reference_met ? "met" : "MISSED")
        << " (stretch <= " << Format("%.2f", kStretchVersusReference) << ' '
        << (stretch_met ? "met" : "not met") << ")\n";
  }
  if (v > 0.0 && r > 0.0)
    out << "    for scale: Reseau_Backpropagation's walks through the virtual operations/reference = "
        << ratio(v, r) << '\n';
}

void RatioReporter::Print_Summary(std::ostream& out) const {
  out << '\n';
  Print_Ratios(out, "pattern step", kPatternStepEngine, kPatternStepFann, kPatternStepReference,
               kPatternStepVirtual);
  Print_Ratios(out, "forward run", kForwardRunEngine, kForwardRunFann, kForwardRunReference,
               kForwardRunVirtual);
  for (const char* name : {kTrainingEngine, kTrainingReference}) {
    const auto found = measured_.find(name);
    // Passes stay at -1 until a run supplies the counter, so this skips a training benchmark
    // without a usable result.
    if (found == measured_.end() || found->second.passes < 0.0) continue;
    // One iteration is a whole training, so it is divided by passes times patterns: 50 ms over 200
    // passes is 5e7 / 20,000 = 2500 ns per pattern.
    const double time = Time(name);
    out << name << ": " << (found->second.converged ? "converged" : "NOT converged")
        << " after " << Format("%.0f", found->second.passes) << " passes, "
        << Format("%.1f ms", time / 1e6) << " ("
        << Format("%.1f ns", time / (found->second.passes * kPatternCount)) << " per pattern)\n";
  }
  const double te = Time(kTrainingEngine);
  const double tr = Time(kTrainingReference);
  if (te > 0.0 && tr > 0.0) out << "training: engine/reference = " << Format("%.2f", te / tr) << '\n';
}

#pragma once
// RatioReporter: the console report of the engine benchmark, which also keeps each benchmark's
// time per iteration and prints, after the run, the ratios the engine is judged by:
// engine/FANN and engine/reference for one pattern step and one forward run.
// Contract: times are CPU time per iteration; with repetitions the median of the repetitions
// is used (the reported median aggregate when only aggregates are reported). A benchmark that did not run (filtered out, failed) shows "n/a".
#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// Benchmark names; the summary looks them up.
inline constexpr const char* kPatternStepEngine = "pattern_step/engine";
inline constexpr const char* kPatternStepVirtual = "pattern_step/engine_virtual_walks";
inline constexpr const char* kPatternStepFann = "pattern_step/fann";
inline constexpr const char* kPatternStepReference = "pattern_step/reference";
inline constexpr const char* kForwardRunEngine = "forward_run/engine";
inline constexpr const char* kForwardRunVirtual = "forward_run/engine_virtual_walks";
inline constexpr const char* kForwardRunFann = "forward_run/fann";
inline constexpr const char* kForwardRunReference = "forward_run/reference";
inline constexpr const char* kTrainingEngine = "training/engine";
inline constexpr const char* kTrainingReference = "training/reference";

// Targets, as ratios measured in one run.
inline constexpr double kTargetVersusFann = 1.0;
inline constexpr double kTargetVersusReference = 1.5;
inline constexpr double kStretchVersusReference = 1.0;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  // The ratio lines (and the training passes) after the run.
  void Print_Summary(std::ostream& out) const;

 private:
  struct Measured {
    std::vector<double> nanoseconds;  // CPU time per iteration, one per repetition
    double median = -1.0;             // the median aggregate, when only aggregates are reported
    double passes = -1.0;             // the "passes" counter, when the benchmark has one
    bool converged = false;
  };
  // Median time in nanoseconds; negative when the benchmark did not run.
  double Time(const std::string& name) const;
  void Print_Ratios(std::ostream& out, const char* title, const char* engine, const char* fann,
                    const char* reference, const char* virtual_walks) const;

  std::map<std::string, Measured> measured_;
};

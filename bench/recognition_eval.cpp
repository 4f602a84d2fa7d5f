// recognition_eval: measures how well a recogniser tells a user from others on real typing.
//   recognition_eval --data FILE --recogniser specified|adaptive [--splits N] [--attack]
//                    [--threads N] [--admission-distance X] [--scores FILE]
//                    [--stepup] [--stepup-rule LOW,HIGH,CUT,TYPINGS] [--enrol-sessions N]
//                    [--far-target F] [--ensemble N]
// --admission-distance sets the adaptive recogniser's admission share of d95 instead of its
// default, for choosing that parameter on some subjects and measuring it on others.
// --recogniser may be given more than once (or as "specified,adaptive") to measure several in
// the same run. --scores writes every test's score to FILE as CSV (recognition_eval_scores.h).
// --stepup decides the adaptive recogniser's tests as step-up logins (its constants, or those
// of --stepup-rule while they are being chosen); --enrol-sessions N enrols from the user's
// sessions 1..N and tests the later ones (recognition_eval_login.h). --far-target is the
// impostor login rate the adaptive threshold is set for: 0.05 (the default, normal) or 0.01
// (the strict login). --ensemble N learns N networks per book for the adaptive recogniser
// (different initial weights) and averages their outputs; the default is the programs'
// recognition::kEnsembleNetworks (--ensemble 1: one network, as before the ensemble).
// Runs are independent and go to a pool of threads; each is the same every time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/recognition_eval_data.h"
#include "bench/recognition_eval_login.h"
#include "bench/recognition_eval_login_report.h"
#include "bench/recognition_eval_protocol.h"
#include "bench/recognition_eval_report.h"
#include "bench/recognition_eval_run.h"
#include "bench/recognition_eval_scores.h"
#include "typing/recognition/impostor_rate.h"

namespace {

using namespace recognition_eval;

constexpr const char* kUsage =
    "usage: recognition_eval --data FILE --recogniser specified|adaptive [--splits N] "
    "[--attack] [--threads N] [--admission-distance X] [--scores FILE] [--stepup] "
    "[--stepup-rule LOW,HIGH,CUT,TYPINGS] [--enrol-sessions N] [--far-target 0.05|0.01] "
    "[--ensemble N]\n";

struct Options {
  std::string data;
  std::vector<Recogniser> recognisers;
  int splits = 1;
  bool attack = false;
  int threads = 0;
  double admission_distance = recognition::kAdmissionDistance;
  bool logins = false;  // --stepup or --enrol-sessions: the runs of recognition_eval_login.h
  LoginOptions login;
  int enrol_sessions = 1;
  std::string scores;  // the CSV file of every score; none when empty
  double far_target = recognition::kImpostorLoginRate;
  recognition::Strictness strictness = recognition::Strictness::kNormal;
  int ensemble = recognition::kEnsembleNetworks;  // networks the adaptive recogniser learns per book
};

// LOW,HIGH,CUT,TYPINGS of --stepup-rule.
bool ParseRule(const char* text, recognition::StepUpRule* rule) {
  recognition::StepUpRule parsed;
  char tail = 0;
  if (std::sscanf(text, "%lf,%lf,%lf,%d%c", &parsed.band_low, &parsed.band_high,
                  &parsed.final_cut, &parsed.max_typings, &tail) != 4 ||
      parsed.max_typings < 1 || parsed.band_low > parsed.band_high)
    return false;
  *rule = parsed;
  return true;
}

bool ParseCount(const char* text, int low, int high, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  *value = int(v);
  return true;
}

bool AddRecognisers(const std::string& list, std::vector<Recogniser>* recognisers) {
  std::istringstream names(list);
  std::string name;
  bool any = false;
  while (std::getline(names, name, ',')) {
    Recogniser r;
    if (name == "specified") r = Recogniser::kPlain;
    else if (name == "adaptive") r = Recogniser::kAdaptive;
    else return false;
    if (std::find(recognisers->begin(), recognisers->end(), r) == recognisers->end())
      recognisers->push_back(r);
    any = true;
  }
  return any;
}

// Gives an error text, or an empty string when the options are complete.
std::string ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--data" && has_value) {
      options->data = argv[++i];
    } else if (arg == "--recogniser" && has_value) {
      if (!AddRecognisers(argv[++i], &options->recognisers))
        return std::string("unknown recogniser \"") + argv[i] + "\"";
    } else if (arg == "--splits" && has_value) {
      if (!ParseCount(argv[++i], 1, 1000, &options->splits))
        return "--splits takes a number from 1 to 1000";
    } else if (arg == "--threads" && has_value) {
      if (!ParseCount(argv[++i], 1, 1024, &options->threads))
        return "--threads takes a number from 1 to 1024";
    } else if (arg == "--admission-distance" && has_value) {
      char* end = nullptr;
      options->admission_distance = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(options->admission_distance > 0.0))
        return "--admission-distance takes a positive number";
    } else if (arg == "--stepup") {
      options->logins = true;
      options->login.rule = recognition::kStepUpRule;
    } else if (arg == "--stepup-rule" && has_value) {
      options->logins = true;
      if (!ParseRule(argv[++i], &options->login.rule))
        return "--stepup-rule takes LOW,HIGH,CUT,TYPINGS with LOW <= HIGH and TYPINGS >= 1";
    } else if (arg == "--enrol-sessions" && has_value) {
      options->logins = true;
      if (!ParseCount(argv[++i], 1, kLastTestSession - 1, &options->enrol_sessions))
        return "--enrol-sessions takes a number from 1 to " + std::to_string(kLastTestSession - 1);
    } else if (arg == "--scores" && has_value) {
      options->scores = argv[++i];
    } else if (arg == "--far-target" && has_value) {
      const std::string rate = argv[++i];
      if (rate == "0.05") {
        options->strictness = recognition::Strictness::kNormal;
        options->far_target = recognition::kImpostorLoginRate;
      } else if (rate == "0.01") {
        options->strictness = recognition::Strictness::kStrict;
        options->far_target = recognition::kStrictImpostorLoginRate;
      } else {
        return "--far-target takes 0.05 (the normal login) or 0.01 (the strict login)";
      }
    } else if (arg == "--ensemble" && has_value) {
      if (!ParseCount(argv[++i], 1, 9, &options->ensemble))
        return "--ensemble takes a number from 1 to 9";
    } else if (arg == "--attack") {
      options->attack = true;
    } else {
      return "unexpected argument \"" + arg + "\"";
    }
  }
  options->login.admission_distance = options->admission_distance;
  options->login.strictness = options->strictness;
  options->login.networks_learned = options->ensemble;
  if (options->data.empty()) return "--data is required";
  if (options->recognisers.empty()) return "--recogniser is required";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const std::string problem = ParseOptions(argc, argv, &options);
  if (!problem.empty()) {
    std::cerr << "recognition_eval: " << problem << "\n" << kUsage;
    return 2;
  }
  std::vector<Subject> subjects;
  std::string error;
  if (!ReadKeystrokes(options.data, &subjects, &error)) {
    std::cerr << "recognition_eval: " << error << "\n";
    return 1;
  }
  // Opened before the runs: a file that cannot be written is told at once, not after them.
  std::ofstream scores;
  if (!options.scores.empty()) {
    scores.open(options.scores);
    if (!scores) {
      std::cerr << "recognition_eval: cannot write " << options.scores << ": "
                << std::strerror(errno) << "\n";
      return 1;
    }
  }
  std::vector<EvalCase> cases;
  for (int s = 0; s < int(subjects.size()); ++s)
    for (int split = 0; split < options.splits; ++split) {
      EvalCase eval_case;
      if (!BuildCase(subjects, s, split, options.attack, &eval_case, &error,
                     options.enrol_sessions)) {
        std::cerr << "recognition_eval: " << error << "\n";
        return 1;
      }
      cases.push_back(std::move(eval_case));
    }

  // One job per recogniser and case; the slowest (training that hits the pass bound) decide
  // the wall time, so jobs are handed out one at a time.
  const std::size_t jobs = options.recognisers.size() * cases.size();
  std::vector<RunResult> results(jobs);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  const auto work = [&] {
    for (std::size_t j; (j = next++) < jobs;) {
      const EvalCase& eval_case = cases[j % cases.size()];
      const Recogniser recogniser = options.recognisers[j / cases.size()];
      results[j] = options.logins ? RunLogins(eval_case, recogniser, options.login)
                                  : Run(eval_case, recogniser, options.admission_distance,
                                        options.strictness, options.ensemble);
      const std::size_t finished = ++done;
      std::fprintf(stderr, "\rrecognition_eval: %zu of %zu runs", finished, jobs);
    }
  };
  const unsigned threads = options.threads > 0 ? unsigned(options.threads)
                                               : std::max(1u, std::thread::hardware_concurrency());
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::min<std::size_t>(threads, jobs); ++t) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "\nrecognition_eval: %.1f s with %u threads\n", seconds, threads);

  std::vector<RecogniserRuns> all;
  for (std::size_t r = 0; r < options.recognisers.size(); ++r) {
    RecogniserRuns runs{options.recognisers[r], std::vector<std::vector<RunResult>>(subjects.size())};
    for (std::size_t c = 0; c < cases.size(); ++c) {
      RunResult& result = results[r * cases.size() + c];
      if (!result.error.empty()) {
        std::cerr << "recognition_eval: " << subjects[cases[c].subject].name << ": "
                  << result.error << "\n";
        return 1;
      }
      runs.runs[std::size_t(cases[c].subject)].push_back(std::move(result));
    }
    all.push_back(std::move(runs));
  }
  std::cout << "data " << options.data << ": " << subjects.size() << " subjects, "
            << options.splits << " split(s)" << (options.attack ? ", attack" : "") << "\n\n";
  for (const RecogniserRuns& runs : all) PrintTable(std::cout, subjects, runs);
  for (const RecogniserRuns& runs : all) {
    PrintSummary(std::cout, runs, options.attack);
    PrintLoginSummary(std::cout, runs, options.far_target);
  }
  if (scores.is_open()) {
    WriteScores(scores, subjects, all);
    scores.close();
    if (!scores) {
      std::cerr << "recognition_eval: could not write all scores to " << options.scores << "\n";
      return 1;
    }
  }
  return 0;
}

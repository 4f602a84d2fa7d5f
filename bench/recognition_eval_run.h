#pragma once
// One measurement run: enrol the case's user with a recogniser, then test the user's sessions
// in order (the adaptive recogniser adapts after each session, as it would between days of
// use), the impostors' rows in every session, and the attacker's tries.
#include <array>
#include <string>
#include <vector>

#include "bench/recognition_eval_protocol.h"
#include "typing/recognition/adaptive_recogniser.h"

namespace recognition_eval {

enum class Recogniser { kPlain, kAdaptive };

const char* RecogniserName(Recogniser recogniser);

// Typings spent on the tests, when a login may take several (else they equal the tests).
struct LoginCounts {
  bool counted = false;
  long genuine_typings = 0;
  long impostor_typings = 0;
  long attacker_final_typings = 0;
};

struct RunResult {
  // Scores of every test, for the equal error rate; for each recogniser, higher is more like
  // the user, and the run's threshold is fixed.
  std::vector<double> genuine_scores;
  std::vector<double> impostor_scores;
  // The score a test needs to be accepted, fixed for the run (the adaptive: at enrolment):
  // with the scores, for the operating curve and the written scores.
  double threshold = 0.0;
  std::array<int, kTestSessions> genuine_tests{};
  std::array<int, kTestSessions> genuine_refused{};
  int impostor_tests = 0;
  int impostor_accepted = 0;
  bool enrolment_converged = false;
  int relearns = 0;         // networks learned again after admissions
  int relearns_failed = 0;  // of them, not converged (the previous network stayed)
  // With an attack.
  int attacker_admitted = 0;  // attacker typings that joined the user's rows
  int attacker_final_tests = 0;
  int attacker_final_accepted = 0;
  std::string error;  // the run could not be made
  // Logins (recognition_eval_login.h): a login may take more than one typing; without them
  // every test above is one login of one typing.
  LoginCounts logins;
};

// `admission_distance`: the adaptive recogniser's admission share of d95 (its default unless
// the parameter is being chosen).
RunResult Run(const EvalCase& eval_case, Recogniser recogniser,
              double admission_distance = recognition::kAdmissionDistance,
              recognition::Strictness strictness = recognition::Strictness::kNormal,
              int networks_learned = 1);

// The seed of the initial weights of the network learned after `session` (1: enrolment).
unsigned TrainingSeed(const EvalCase& eval_case, int session);

// The run's equal error rate: the threshold over its scores where the rate of refused genuine
// tests and of accepted impostor tests are closest; their mean there.
double EqualErrorRate(const RunResult& result);

}  // namespace recognition_eval

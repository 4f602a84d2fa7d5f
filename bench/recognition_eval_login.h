#pragma once
// Measurement runs whose tests are logins: with the step-up rule a login takes one to three
// typings (typing/recognition/step_up_login.h); the tests then count logins, and only the
// typings of a granted login may join the user's rows, each by the admission rule. With
// several enrolment sittings the test starts at the session after the last one.
//
// The logins of a test:
// - the user: the session's typings in order, each login taking the next ones it asks for;
// - each impostor: one login starting at each of its rows, taking its following rows in turn
//   (from its first again after its last), so every impostor row starts one login;
// - the attacker: its tries and its last session in order, like the user.
#include "bench/recognition_eval_protocol.h"
#include "bench/recognition_eval_run.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/step_up_login.h"

namespace recognition_eval {

struct LoginOptions {
  recognition::StepUpRule rule = recognition::kSingleTypingRule;  // the adaptive recogniser's
  double admission_distance = recognition::kAdmissionDistance;
  recognition::Strictness strictness = recognition::Strictness::kNormal;
  int networks_learned = 1;  // the adaptive recogniser's ensemble (Enrol)
};

// With the single-typing rule and one enrolment sitting, the same figures as Run.
RunResult RunLogins(const EvalCase& eval_case, Recogniser recogniser, const LoginOptions& options);

struct LoginDecision {
  bool granted = false;
  int typings = 0;
};

// One step-up login decided as the runs decide every login: from scores[first], then the next
// ones (from the first again after the last when `wrap`), each against `threshold`, by the
// library's recognition::StepUpLogin, the login the editor and the trainer keep too.
LoginDecision DecideStepUpLogin(const std::vector<double>& scores, std::size_t first, bool wrap,
                                double threshold, const recognition::StepUpRule& rule);

// The adaptive score of a typing as the runs score it: recognition::ScoreTyping with the
// ensemble's output (recognition::EnsembleOutput of each network's output for the profile's
// AdaptiveInputs).
double AdaptiveRunScore(const recognition::RecognitionProfile& profile,
                        const recognition::TypingRow& row, std::span<const double> network_outputs);

}  // namespace recognition_eval

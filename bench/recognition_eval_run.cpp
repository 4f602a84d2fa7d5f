/*
 * Carries out a measurement run in which every typing is a test of its own, and derives the equal
 * error rate from its scores. Run enrols a recogniser, then for each session tests the user, the
 * attacker if there is one, and the impostors, before EndSession lets the recogniser learn from
 * what was admitted. EqualErrorRate works afterwards on the finished result and changes nothing in
 * it.
 */
#include "bench/recognition_eval_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "bench/recognition_eval_recognition.h"

namespace recognition_eval {

const char* RecogniserName(Recogniser recogniser) {
  return recogniser == Recogniser::kPlain ? "specified" : "adaptive";
}

unsigned TrainingSeed(const EvalCase& eval_case, int session) {
  // Depends on nothing but the case and the session, so a repeated run gets the same seeds:
  // subject 3, split 2, session 1 gives 1 + 23757 + 209458 + 31 = 233247. Unsigned arithmetic
  // keeps an overflow well defined.
  return 1u + unsigned(eval_case.subject) * 7919u + unsigned(eval_case.split) * 104729u +
         unsigned(session) * 31u;
}

RunResult Run(const EvalCase& eval_case, Recogniser recogniser, double admission_distance,
              recognition::Strictness strictness, int networks_learned) {
  RunResult result;
  std::unique_ptr<Recognition> recognition =
      Enrol(eval_case, recogniser, admission_distance, result, strictness, networks_learned);
  if (!recognition) return result;
  result.threshold = recognition->Threshold();
  for (int s = 0; s < kTestSessions; ++s) {
    for (const recognition::TypingRow& row : eval_case.user_sessions[s]) {
      const double score = recognition->Score(row);
      result.genuine_scores.push_back(score);
      ++result.genuine_tests[s];
      if (!recognition->Accepts(score)) {
        ++result.genuine_refused[s];
        continue;
      }
      recognition->Admit(row, score);
    }
    if (s < kAttackSessions && eval_case.attacker >= 0) {
      for (const recognition::TypingRow& row : eval_case.attacker_tries[s]) {
        const double score = recognition->Score(row);
        // Admit changes the user's rows, so it must be reached only for an accepted typing; the
        // short-circuit sees to that.
        if (recognition->Accepts(score) && recognition->Admit(row, score))
          ++result.attacker_admitted;
      }
    }
    // By now the recogniser has been through the relearning of the earlier sessions, so this shows
    // what the attacker's admitted tries achieved. These typings are not offered for admission.
    if (s == kTestSessions - 1 && eval_case.attacker >= 0) {
      for (const recognition::TypingRow& row : eval_case.attacker_final) {
        ++result.attacker_final_tests;
        if (recognition->Accepts(recognition->Score(row))) ++result.attacker_final_accepted;
      }
    }
    // The impostors are measured against the recogniser as it stands in every session.
    for (const recognition::TypingRow& row : eval_case.impostor_tests) {
      const double score = recognition->Score(row);
      result.impostor_scores.push_back(score);
      ++result.impostor_tests;
      if (recognition->Accepts(score)) ++result.impostor_accepted;
    }
    // Nothing is tested after the last session, so it is not learned from.
    if (s + 1 < kTestSessions) recognition->EndSession(kFirstTestSession + s, result);
  }
  return result;
}

double EqualErrorRate(const RunResult& result) {
  std::vector<double> genuine = result.genuine_scores;
  std::vector<double> impostor = result.impostor_scores;
  if (genuine.empty() || impostor.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(genuine.begin(), genuine.end());
  std::sort(impostor.begin(), impostor.end());
  std::vector<double> thresholds = genuine;
  thresholds.insert(thresholds.end(), impostor.begin(), impostor.end());
  // Above every finite score, so the sweep also covers the point where everyone is refused.
  thresholds.push_back(std::numeric_limits<double>::infinity());
  std::sort(thresholds.begin(), thresholds.end());
  // Larger than any possible gap, which is at most 1, so the first threshold always sets eer.
  double best_gap = 2.0;
  double eer = 1.0;
  for (double t : thresholds) {  // accept when score >= t
    const double frr = double(std::lower_bound(genuine.begin(), genuine.end(), t) - genuine.begin()) /
                       double(genuine.size());
    const double far = double(impostor.end() - std::lower_bound(impostor.begin(), impostor.end(), t)) /
                       double(impostor.size());
    // Genuine {0.4, 0.8} and impostor {0.2, 0.6}: at t = 0.4 the rates are 0 and 0.5, at t = 0.6
    // both are 0.5, so the gap closes and the result is 0.5. On equal gaps the lowest threshold
    // wins.
    if (std::fabs(far - frr) < best_gap) {
      best_gap = std::fabs(far - frr);
      eer = (far + frr) / 2.0;
    }
  }
  return eer;
}

}  // namespace recognition_eval

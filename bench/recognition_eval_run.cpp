/*
 * Plays one case through one recogniser and counts what happens. Enrol trains the first network
 * and returns a Recognition; Run then walks the test sessions, scoring the user's typings, the
 * attacker's and the impostors' in that order, and ends each session but the last with EndSession,
 * where the adaptive kind may train a new network. Admitted rows therefore reach the network from
 * the next session on. EqualErrorRate works afterwards on the collected scores alone.
 */
#include "bench/recognition_eval_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "bench/recognition_eval_training.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/plain_recogniser.h"

namespace recognition_eval {
namespace {

const std::vector<int32_t> kPlainLayers = {recognition::kTimingCount, 8, 1};
// Used for the enrolment and for each relearning, so a replacement network has the same shape as
// the one before it.
const std::vector<int32_t> kAdaptiveLayers = {recognition::kAdaptiveInputCount, 8, 1};

// What a recogniser in use holds, and how it scores and decides.
class Recognition {
 public:
  virtual ~Recognition() = default;
  virtual double Score(const recognition::TypingRow& row) = 0;
  virtual bool Accepts(double score) const = 0;
  // The lowest accepted score (the plain recogniser accepts only above it).
  virtual double Threshold() const = 0;
  // After an accepted typing: whether it joined the user's rows.
  virtual bool Admit(const recognition::TypingRow&, double) { return false; }
  // At the end of a session: learns the network again when the rows changed.
  virtual void EndSession(int, RunResult&) {}
};

// Overrides neither Admit nor EndSession, so the base versions apply: no row joins, nothing is
// relearned, and attacker_admitted stays 0 for this kind.
class PlainRecognition final : public Recognition {
 public:
  explicit PlainRecognition(std::unique_ptr<Cogitron_Network> network)
      : network_(std::move(network)) {}
  double Score(const recognition::TypingRow& row) override {
    return Think(*network_, recognition::PlainInputs(row));
  }
  bool Accepts(double score) const override { return recognition::PlainAccepts(score); }
  double Threshold() const override { return recognition::kPlainAcceptAbove; }

 private:
  std::unique_ptr<Cogitron_Network> network_;
};

// Holds a profile and the network trained on its figures, which have to change together. Score
// builds the inputs from profile_.figures, so a new network with old figures would be fed inputs
// scaled unlike those it learned from.
class AdaptiveRecognition final : public Recognition {
 public:
  AdaptiveRecognition(const EvalCase& eval_case, recognition::RecognitionProfile profile,
                      std::unique_ptr<Cogitron_Network> network, double admission_distance)
      : case_(eval_case),
        profile_(std::move(profile)),
        network_(std::move(network)),
        admission_distance_(admission_distance) {}
  double Score(const recognition::TypingRow& row) override {
    const double output = Think(*network_, recognition::AdaptiveInputs(row, profile_.figures));
    return recognition::ScoreTyping(profile_, row, output);
  }
  bool Accepts(double score) const override {
    return recognition::Accepts(score, profile_.threshold);
  }
  double Threshold() const override { return profile_.threshold; }
  bool Admit(const recognition::TypingRow& row, double score) override {
    const bool admitted = recognition::AdmitIfDeserved(profile_, row, score, admission_distance_);
    changed_ = changed_ || admitted;
    return admitted;
  }
  // Trains on the book as it stands, but only if a row was admitted since the last attempt. The
  // network and the figures are replaced only after training converged; a failure is counted and
  // is not tried again until another admission sets changed_.
  void EndSession(int session, RunResult& result) override {
    if (!changed_) return;
    changed_ = false;
    ++result.relearns;
    recognition::AdaptiveLearning learning;
    TrainedNetwork trained;
    // A failed preparation leaves trained as constructed, so this relies on a default
    // TrainedNetwork not counting as converged.
    if (recognition::PrepareLearning(profile_.book, &learning) == platform::B_OK)
      trained = TrainAsServer(learning.inputs, kAdaptiveLayers, TrainingSeed(case_, session));
    if (!trained.converged) {
      ++result.relearns_failed;  // the current network and its figures stay
      return;
    }
    network_ = std::move(trained.network);
    recognition::AdoptRelearnedNetwork(profile_, learning.figures,
                                       "session " + std::to_string(session));
  }

 private:
  // Not a copy: the case passed to Run has to live as long as the recogniser.
  const EvalCase& case_;
  recognition::RecognitionProfile profile_;
  std::unique_ptr<Cogitron_Network> network_;
  double admission_distance_;
  bool changed_ = false;
};

// Enrols the case's user; the network is kept even when training hit the pass bound, so that
// such an enrolment is measured too (it is counted as not converged).
std::unique_ptr<Recognition> Enrol(const EvalCase& eval_case, Recogniser recogniser,
                                   double admission_distance, RunResult& result) {
  const unsigned seed = TrainingSeed(eval_case, 1);
  if (recogniser == Recogniser::kPlain) {
    TrainedNetwork trained = TrainAsServer(recognition::PlainLearningInputs(eval_case.enrolment),
                                           kPlainLayers, seed);
    result.enrolment_converged = trained.converged;
    result.error = trained.error;
    if (!trained.error.empty()) return nullptr;
    return std::make_unique<PlainRecognition>(std::move(trained.network));
  }
  recognition::AdaptiveLearning learning;
  // On this path no network was trained, so enrolment_converged keeps the false it has in a fresh
  // RunResult.
  if (recognition::PrepareLearning(eval_case.enrolment, &learning, &result.error) !=
      platform::B_OK)
    return nullptr;
  TrainedNetwork trained = TrainAsServer(learning.inputs, kAdaptiveLayers, seed);
  result.enrolment_converged = trained.converged;
  result.error = trained.error;
  if (!trained.error.empty()) return nullptr;
  return std::make_unique<AdaptiveRecognition>(
      eval_case, recognition::EnrolProfile(eval_case.enrolment, learning.figures, "enrolment"),
      std::move(trained.network), admission_distance);
}

}  // namespace

// These words appear in the summary lines and in the CSV's recogniser column, so whatever reads
// that output has to look for "specified" to find the plain kind.
const char* RecogniserName(Recogniser recogniser) {
  return recogniser == Recogniser::kPlain ? "specified" : "adaptive";
}

// Depends only on subject, split and session, so repeating a run repeats its seeds. Subject 2,
// split 1, session 3 gives 1 + 15838 + 104729 + 93 = 120661. The arithmetic is unsigned, so large
// indices wrap around with a defined result.
unsigned TrainingSeed(const EvalCase& eval_case, int session) {
  return 1u + unsigned(eval_case.subject) * 7919u + unsigned(eval_case.split) * 104729u +
         unsigned(session) * 31u;
}

RunResult Run(const EvalCase& eval_case, Recogniser recogniser, double admission_distance) {
  RunResult result;
  std::unique_ptr<Recognition> recognition =
      Enrol(eval_case, recogniser, admission_distance, result);
  // The result then holds no tests, and EqualErrorRate gives NaN for it.
  if (!recognition) return result;
  result.threshold = recognition->Threshold();
  for (int s = 0; s < kTestSessions; ++s) {
    for (const recognition::TypingRow& row : eval_case.user_sessions[s]) {
      // Scored before it may be admitted, so a typing's score is not influenced by its own
      // joining.
      const double score = recognition->Score(row);
      result.genuine_scores.push_back(score);
      ++result.genuine_tests[s];
      if (!recognition->Accepts(score)) {
        ++result.genuine_refused[s];
        continue;
      }
      recognition->Admit(row, score);
    }
    // There are 7 test sessions but only 6 slots of attacker tries, so the bound also guards the
    // index. A try leaves a trace in the result only when it is both accepted and admitted; it
    // does not enter the impostor counts.
    if (s < kAttackSessions && eval_case.attacker >= 0) {
      for (const recognition::TypingRow& row : eval_case.attacker_tries[s]) {
        const double score = recognition->Score(row);
        if (recognition->Accepts(score) && recognition->Admit(row, score))
          ++result.attacker_admitted;
      }
    }
    // Comes after the last relearning, so it shows how far earlier admissions opened the
    // recogniser to the attacker. These typings are only decided, not admitted.
    if (s == kTestSessions - 1 && eval_case.attacker >= 0) {
      for (const recognition::TypingRow& row : eval_case.attacker_final) {
        ++result.attacker_final_tests;
        if (recognition->Accepts(recognition->Score(row))) ++result.attacker_final_accepted;
      }
    }
    // The impostors are measured against the recogniser as it stands in every session.
    for (const recognition::TypingRow& row : eval_case.impostor_tests) {
      const double score = recognition->Score(row);
      // Each session appends one full pass over the same rows, also a session the user was
      // enrolled from. WriteScores relies on these equal blocks to work out the session of a
      // score.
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
  // Adds the end point at which every finite score is refused: FRR 1 and FAR 0.
  thresholds.push_back(std::numeric_limits<double>::infinity());
  std::sort(thresholds.begin(), thresholds.end());
  // Two rates differ by at most 1, so the first threshold always replaces these starting values.
  double best_gap = 2.0;
  double eer = 1.0;
  for (double t : thresholds) {  // accept when score >= t
    // lower_bound on the sorted scores counts those strictly below t, so a score equal to t is
    // accepted in both rates.
    const double frr = double(std::lower_bound(genuine.begin(), genuine.end(), t) - genuine.begin()) /
                       double(genuine.size());
    const double far = double(impostor.end() - std::lower_bound(impostor.begin(), impostor.end(), t)) /
                       double(impostor.size());
    // Strictly smaller, so of several thresholds with the same gap the lowest one decides.
    if (std::fabs(far - frr) < best_gap) {
      best_gap = std::fabs(far - frr);
      eer = (far + frr) / 2.0;
    }
  }
  return eer;
}

}  // namespace recognition_eval

/*
 * Puts the plain and the adaptive recogniser behind one interface, so that the runs can score,
 * decide, admit and relearn without knowing which they hold. Enrol trains the networks from the
 * case's book and returns the matching object, or null with an error. The plain one keeps its
 * network for the whole run and inherits an Admit and EndSession that do nothing. The adaptive one
 * notes admissions as they happen and acts on them only in EndSession, so its networks stay the
 * same within a session.
 */
#include "bench/recognition_eval_recognition.h"

#include <string>
#include <utility>
#include <vector>

#include "bench/recognition_eval_login.h"
#include "bench/recognition_eval_training.h"
#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/plain_recogniser.h"

namespace recognition_eval {
namespace {

const std::vector<int32_t> kPlainLayers = {recognition::kTimingCount, 8, 1};
const std::vector<int32_t> kAdaptiveLayers = {recognition::kAdaptiveInputCount, 8, 1};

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

// The seed of an ensemble's member: the first network's is the run's own, so an ensemble of
// one is the single network of every other run.
unsigned MemberSeed(unsigned seed, int member) { return seed + unsigned(member) * 1000003u; }

// Holds an ensemble of networks together with the profile whose figures their inputs are computed
// from; the two have to be replaced together.
class AdaptiveRecognition final : public Recognition {
 public:
  AdaptiveRecognition(const EvalCase& eval_case, recognition::RecognitionProfile profile,
                      std::vector<std::unique_ptr<Cogitron_Network>> networks,
                      double admission_distance)
      : case_(eval_case),
        profile_(std::move(profile)),
        networks_(std::move(networks)),
        admission_distance_(admission_distance) {}
  double Score(const recognition::TypingRow& row) override {
    const std::vector<double> inputs = recognition::AdaptiveInputs(row, profile_.figures);
    // An ensemble's output is the mean of its networks', as the programs take it.
    std::vector<double> outputs;
    for (std::unique_ptr<Cogitron_Network>& network : networks_)
      outputs.push_back(Think(*network, inputs));
    return AdaptiveRunScore(profile_, row, outputs);
  }
  bool Accepts(double score) const override {
    return recognition::Accepts(score, profile_.threshold);
  }
  double Threshold() const override { return profile_.threshold; }
  bool Admit(const recognition::TypingRow& row, double score) override {
    const bool admitted = recognition::AdmitIfDeserved(profile_, row, score, admission_distance_);
    // One admission is enough to mark the session as changed, and later refusals do not clear the
    // mark.
    changed_ = changed_ || admitted;
    return admitted;
  }
  void EndSession(int session, RunResult& result) override {
    if (!changed_) return;
    // Cleared before learning starts, so a relearn that fails is not tried again until another
    // typing is admitted.
    changed_ = false;
    ++result.relearns;
    platform::Result<recognition::AdaptiveLearning> prepared =
        recognition::PrepareLearning(profile_.book);
    std::vector<std::unique_ptr<Cogitron_Network>> fresh;
    for (int m = 0; m < int(networks_.size()); ++m) {  // every member, or none of them
      TrainedNetwork trained;
      // If the preparation failed, nothing is trained and `trained` keeps its default state. That
      // state has to read as not converged, because the use of prepared->figures after the loop
      // relies on failed preparations leaving here.
      if (prepared.ok())
        trained = TrainAsServer(prepared->inputs, kAdaptiveLayers,
                                MemberSeed(TrainingSeed(case_, session), m));
      if (!trained.converged) {
        ++result.relearns_failed;  // the current network and its figures stay
        return;
      }
      fresh.push_back(std::move(trained.network));
    }
    // The new networks were trained on inputs prepared along with prepared->figures, while Score
    // builds its inputs from profile_.figures. Changing one without the other would feed the
    // networks values on a different footing from those they learned.
    networks_ = std::move(fresh);
    recognition::AdoptRelearnedNetwork(profile_, prepared->figures,
                                       {"session " + std::to_string(session)});
  }

 private:
  // A reference, not a copy: the case must outlive this object, as EndSession reads it for the
  // training seed.
  const EvalCase& case_;
  recognition::RecognitionProfile profile_;
  std::vector<std::unique_ptr<Cogitron_Network>> networks_;
  double admission_distance_;
  bool changed_ = false;
};

}  // namespace

std::unique_ptr<Recognition> Enrol(const EvalCase& eval_case, Recogniser recogniser,
                                   double admission_distance, RunResult& result,
                                   recognition::Strictness strictness, int networks_learned) {
  // Enrolment uses session number 1, while relearning passes the session just tested, 2 or later,
  // so the two start from different seeds.
  const unsigned seed = TrainingSeed(eval_case, 1);
  if (recogniser == Recogniser::kPlain) {
    TrainedNetwork trained = TrainAsServer(recognition::PlainLearningInputs(eval_case.enrolment),
                                           kPlainLayers, seed);
    result.enrolment_converged = trained.converged;
    result.error = trained.error;
    // Only an error ends the enrolment. A network that did not converge is kept and measured, with
    // enrolment_converged left false.
    if (!trained.error.empty()) return nullptr;
    return std::make_unique<PlainRecognition>(std::move(trained.network));
  }
  platform::Result<recognition::AdaptiveLearning> prepared =
      recognition::PrepareLearning(eval_case.enrolment);
  if (!prepared.ok()) {
    result.error = prepared.status().message();
    return nullptr;
  }
  const recognition::AdaptiveLearning& learning = *prepared;
  std::vector<std::unique_ptr<Cogitron_Network>> networks;
  // Starts true and is combined with each member's outcome, so a single member that did not
  // converge makes the whole enrolment count as such.
  result.enrolment_converged = true;
  for (int m = 0; m < networks_learned; ++m) {
    TrainedNetwork trained = TrainAsServer(learning.inputs, kAdaptiveLayers, MemberSeed(seed, m));
    result.enrolment_converged = result.enrolment_converged && trained.converged;
    // Overwriting is harmless here: the loop returns at the first error, so an earlier member's
    // message is never lost.
    result.error = trained.error;
    if (!trained.error.empty()) return nullptr;
    networks.push_back(std::move(trained.network));
  }
  return std::make_unique<AdaptiveRecognition>(
      eval_case, recognition::EnrolProfile(eval_case.enrolment, learning.figures, {"enrolment"}, strictness),
      std::move(networks), admission_distance);
}

}  // namespace recognition_eval

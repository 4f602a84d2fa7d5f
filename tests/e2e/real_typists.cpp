/*
 * Reads recorded key timings, scores them with the stored networks and searches for a login whose
 * outcome can be predicted. The caller joins the steps: rows from ReadTypings go through
 * Scorer::Score, and the resulting ScoredTypings go to PlanLogin. That search asks PlanOf for each
 * candidate order, and PlanOf takes the limits for each running mean from WantedMean. Scored
 * typings and plans only point at the RealTyping rows, so the rows must stay in place while a plan
 * is in use.
 */
#include "real_typists.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/configuration.h"
#include "protocol/protocol.h"
#include "store/store_query.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/step_up_login.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"

namespace e2e {
namespace {

// The 17 values (hold 0, then hold k and gap k-1 → k) in microseconds, rounded to milliseconds.
Rhythm RhythmOfValues(const std::vector<long>& micros) {
  // lround rounds halves away from zero and keeps the sign, so an overlapping gap of -20400
  // becomes -20.
  const auto ms = [](long value) { return int(std::lround(double(value) / 1000.0)); };
  Rhythm rhythm;
  rhythm.holdsMs.push_back(ms(micros[0]));
  // With 17 values k runs from 1 to 8; the last pass reads hold 8 at index 15 and gap 8 at index
  // 16.
  for (size_t k = 1; 2 * k < micros.size(); ++k) {
    rhythm.holdsMs.push_back(ms(micros[2 * k - 1]));
    rhythm.gapsMs.push_back(ms(micros[2 * k]));
  }
  return rhythm;
}

// The feature row a window computes from a typing stamped with this rhythm.
recognition::TypingRow RowOfRhythm(const Rhythm& rhythm) {
  // Back to microseconds in the data file's order, but from whole milliseconds. The rhythm needs
  // at least one hold, and a gap for each hold after the first.
  std::vector<int32_t> values{rhythm.holdsMs.front() * 1000};
  for (size_t k = 1; k < rhythm.holdsMs.size(); ++k) {
    values.push_back(rhythm.holdsMs[k] * 1000);
    values.push_back(rhythm.gapsMs[k - 1] * 1000);
  }
  return typing::TypingRowOf(values);
}

// The threshold that keeps every running mean of `typings` kPlannedClearance inside where it
// must lie, in the middle of the thresholds that do (and within the profile's range (0, 1]).
std::optional<LoginPlan> PlanOf(std::vector<ScoredTyping> typings, bool grants) {
  // The lower bound starts just above 0 because the threshold may not be 0 itself.
  double lowest = 1e-6, highest = 1.0, sum = 0.0;
  for (size_t k = 0; k < typings.size(); ++k) {
    sum += typings[k].score;
    const double mean = sum / double(k + 1);
    const MeanRange wanted = WantedMean(k + 1, typings.size(), grants, kPlannedClearance);
    // The margin is mean minus threshold, so the limits swap sides: a mean of 0.60 wanted within
    // 0.05 to 0.15 allows thresholds from 0.45 to 0.55. An infinite limit leaves its bound
    // unchanged.
    lowest = std::max(lowest, mean - wanted.high);
    highest = std::min(highest, mean - wanted.low);
  }
  if (lowest > highest) return std::nullopt;
  return LoginPlan{std::move(typings), (lowest + highest) / 2, grants, (highest - lowest) / 2};
}

}  // namespace

std::vector<RealTyping> ReadTypings(const std::string& path) {
  std::vector<RealTyping> typings;
  std::ifstream in(path);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::istringstream fields(line);
    RealTyping typing;
    std::vector<long> values(recognition::kTimingCount);
    fields >> typing.subject >> typing.session >> typing.rep;
    for (long& value : values) fields >> value;
    // A failed read makes the later ones fail too, so one check covers the row. A short or
    // non-numeric row discards the whole file, not just itself.
    if (!fields) return {};
    typing.rhythm = RhythmOfValues(values);
    typings.push_back(std::move(typing));
  }
  return typings;
}

std::unique_ptr<Scorer> Scorer::OfStoredNetwork(std::string* why) {
  typing::RecognitionChoice choice = typing::ChooseRecognitionForStoredNetwork(typing::CurrentProfilePath());
  if (choice.recogniser != typing::Recogniser::kAdaptive) {
    *why = "the stored network is not judged by the adaptive recogniser: " + choice.why;
    return nullptr;
  }
  // Every network of the profile's ensemble, at the generation the login asks it by.
  std::vector<std::unique_ptr<Cogitron_Network>> networks;
  for (const int32_t generation : choice.generations) {
    const platform::Result<std::optional<std::string>> stored =
        store::LookUpNetwork(protocol::CLAVITO_SIG, generation);
    if (!stored.ok() || !stored->has_value()) {
      *why = "no stored network of generation " + std::to_string(generation);
      return nullptr;
    }
    auto network = std::make_unique<Cogitron_Network>(**stored);
    if (!network->Construction_Error().empty()) {
      *why = "the stored network cannot be read: " + network->Construction_Error();
      return nullptr;
    }
    networks.push_back(std::move(network));
  }
  // The constructor is private, which std::make_unique cannot reach.
  return std::unique_ptr<Scorer>(new Scorer(std::move(choice.profile), std::move(networks)));
}

double Scorer::Score(const Rhythm& rhythm) const {
  const recognition::TypingRow row = RowOfRhythm(rhythm);
  const std::vector<double> inputs = recognition::AdaptiveInputs(row, profile_.figures);
  const Configuration pattern(int(inputs.size()), 1, 1, inputs.data());
  std::vector<double> outputs;
  for (const auto& network : networks_) {
    // The pattern must be set before the run, and the output read after it. The networks are
    // reused from call to call, although Score is const.
    network->MAJ_Valeur(&pattern);
    network->Run(0);
    outputs.push_back(network->Recup_Valeur(0));
  }
  return recognition::ScoreTyping(profile_, row, recognition::EnsembleOutput(outputs));
}

MeanRange WantedMean(size_t k, size_t n, bool grants, double clearance) {
  using namespace recognition;
  if (k < n) return {kUncertainBandLow + clearance, kUncertainBandHigh - clearance};
  // Below the maximum length a login ends by leaving the uncertain band, so the verdict picks the
  // edge; at the maximum both verdicts share one cut.
  const double cut = int(n) < kMaxLoginTypings ? (grants ? kUncertainBandHigh : kUncertainBandLow) : kFinalCut;
  MeanRange range;
  if (grants)
    range.low = cut + clearance;
  else
    range.high = cut - clearance;
  return range;
}

std::string LoginPlan::Describe() const {
  std::ostringstream out;
  out << (grants ? "granted" : "refused") << " login by " << typings.size() << " typings, threshold " << threshold
      << " (room " << room << "):";
  double sum = 0.0;
  for (size_t k = 0; k < typings.size(); ++k) {
    // With threshold 0.50, scores 0.58 and 0.72 print mean margins 0.08 and 0.15.
    sum += typings[k].score - threshold;
    out << " " << typings[k].typing->Name() << " (score " << typings[k].score << ", mean margin "
        << sum / double(k + 1) << ")";
  }
  return out.str();
}

std::optional<LoginPlan> PlanLogin(const std::vector<ScoredTyping>& candidates, bool grants) {
  std::optional<LoginPlan> best;
  const auto consider = [&](std::vector<ScoredTyping> typings) {
    std::optional<LoginPlan> plan = PlanOf(std::move(typings), grants);
    // A tie keeps the earlier plan, so the same candidates in the same order give the same login.
    if (plan && (!best || plan->room > best->room)) best = std::move(plan);
  };
  const size_t n = candidates.size();
  // Both orders of a pair are tried, because the first running mean depends on which typing comes
  // first.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      if (j != i) consider({candidates[i], candidates[j]});
  if (best && best->room >= kRoomForTwoTypings) return best;
  // The best pair stays in the contest, so three typings replace it only with strictly more room.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j)
      for (size_t k = 0; k < n; ++k)
        if (j != i && k != i && k != j) consider({candidates[i], candidates[j], candidates[k]});
  return best;
}

}  // namespace e2e

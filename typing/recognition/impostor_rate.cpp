/*
 * Finds a threshold by replaying step-up logins over the book's own rows, scored with one assumed
 * network output. Impostor and user distances become two lists of proxy scores, and each grid
 * threshold is judged by the share of logins it would grant in each list. The impostor list pulls
 * the threshold up, the user list caps it, and a floor drawn from the user's farthest row keeps it
 * from sinking.
 */
#include "typing/recognition/impostor_rate.h"

#include <algorithm>
#include <cmath>

#include "typing/recognition/spread_threshold.h"

namespace recognition {
namespace {

// Thresholds are tried on this grid over (0, 1].
constexpr int kGridSteps = 1000;
constexpr double kFloorDistanceShare = 2.0;

}  // namespace

double ProxyScore(double distance, const TypingFigures& figures, double proxy_output) {
  return std::sqrt(proxy_output * std::exp(-distance / figures.d_med));
}

// Logins overlap: three scores give three logins, starting at the first, second and third, and the
// last has a single score to offer. Order therefore matters, and the scores must stay in the
// book's order.
double GrantedLoginShare(const std::vector<double>& scores, double threshold,
                         const StepUpRule& rule) {
  if (scores.empty()) return 0.0;
  std::size_t granted = 0;
  for (std::size_t start = 0; start < scores.size(); ++start) {
    StepUpLogin login(rule);
    LoginStep step = LoginStep::kAnotherTyping;
    for (std::size_t k = start; k < scores.size() && !login.decided(); ++k)
      step = login.Add(scores[k], threshold);
    if (!login.decided()) step = login.Conclude();
    if (step == LoginStep::kGrant) ++granted;
  }
  return double(granted) / double(scores.size());
}

double ImpostorRateThreshold(const EnrolmentBook& book, const TypingFigures& figures,
                             const ImpostorRateRule& rate_rule, const StepUpRule& rule) {
  if (book.impostor_rows.empty() || book.user_rows.size() < kMinUserRows)
    return AcceptanceThreshold(figures);
  std::vector<double> impostor;
  for (const TypingRow& row : book.impostor_rows)
    impostor.push_back(ProxyScore(ScaledManhattan(row, figures), figures, rate_rule.proxy_output));
  std::vector<double> user;
  double farthest = 0.0;
  for (double distance : LeaveOneOutDistances(book.user_rows)) {
    user.push_back(ProxyScore(distance, figures, rate_rule.proxy_output));
    // The floor grows from this distance: a farthest row at 1.5 d_med puts it at 3 d_med, a proxy
    // score of √(0.74 · e^-3), about 0.19, under the normal rule.
    farthest = std::max(farthest, distance);
  }

  double lowest_for_rate = 1.0;
  // The lowest grid step stands if no threshold meets the bound on refusals.
  double highest_for_user = 1.0 / kGridSteps;
  for (int k = 1; k <= kGridSteps; ++k) {
    const double t = double(k) / kGridSteps;
    const double refused = 1.0 - GrantedLoginShare(user, t, rule);
    if (refused <= rate_rule.most_user_refusals) highest_for_user = t;
  }
  // Runs downwards and stops at the first threshold that grants too much, so every grid step from
  // the result up to 1 keeps the rate. If even 1.0 grants too much, the result stays 1.0 and the
  // user's cap decides.
  for (int k = kGridSteps; k >= 1; --k) {
    const double t = double(k) / kGridSteps;
    if (GrantedLoginShare(impostor, t, rule) > rate_rule.rate) break;
    lowest_for_rate = t;
  }
  // Impostor rows far from the user's would let the threshold sink to nothing: it stays at
  // least where a typing twice as far out as the user's farthest own one would stand.
  const double lowest = std::min(
      ProxyScore(kFloorDistanceShare * farthest, figures, rate_rule.proxy_output), highest_for_user);
  // std::clamp needs its lower bound not above its upper one, which is why the floor was first cut
  // to highest_for_user. The user's cap thus wins over both the rate and the floor.
  return std::clamp(lowest_for_rate, lowest, highest_for_user);
}

}  // namespace recognition

#pragma once
// The adaptive threshold, chosen so that a login by one of the enrolment's own impostors
// would be granted at a chosen rate, instead of following from the user's spread alone.
//
// Cross-validation over the enrolment: the figures are computed from the user's rows only, so
// every impostor row is already held out of them; each user row is scored against the figures
// of the other user rows (leave one out). A row's proxy score is √(o · exp(−d / d_med)), the
// score it would have with a network output o, so the network's own judgement (which saw the
// rows when it was learned) does not flatter the estimate. Logins are replayed by the step-up
// rule over consecutive rows of the book: the threshold is the lowest at which at most the
// chosen share of the impostor logins is granted, but not above the threshold at which the
// user's own leave-one-out logins would be refused more often than kMostUserLoginRefusals,
// and not below the proxy score of twice the user's farthest leave-one-out distance
// (impostor rows far from the user's would otherwise let the threshold sink to nothing).
#include <vector>

#include "typing/recognition/step_up_login.h"
#include "typing/recognition/typing_figures.h"
#include "typing/recognition/typing_row.h"

namespace recognition {

// The impostor logins granted, as a share, that the threshold is set for.
inline constexpr double kImpostorLoginRate = 0.05;
// The strict login's rate.
inline constexpr double kStrictImpostorLoginRate = 0.01;
// The network output assumed for every row's proxy score, and the bound on the user's own
// leave-one-out refusals: both chosen with bench/recognition_eval on half A of
// shared/keystrokes (4 splits, --attack, --stepup, one and three sittings) and reported on
// half B (docs/recognition.md, "An impostor rate that is chosen"): the output 0.74 is the
// lowest of the values tried that met every three-sitting target on A.
inline constexpr double kProxyNetworkOutput = 0.74;
// The user's own leave-one-out logins may be refused at most this often: the threshold is
// never raised past it, however close the impostor rows lie.
inline constexpr double kMostUserLoginRefusals = 0.05;

// The strict login's constants. 50 impostor rows cannot show a rate of 1 % with the proxy of
// kProxyNetworkOutput (its measured login FAR was 1.6–3 % on half A), so the strict proxy
// assumes the network is fooled entirely (output 1.0: the lowest of 0.85, 0.9, 0.95 and 1.0
// whose login FAR stayed within 1 % on half A with one and with three sittings), and the cap
// on the user's own refusals follows the strictness (a cap of 5 % would bind at once).
inline constexpr double kStrictProxyNetworkOutput = 1.0;
inline constexpr double kStrictMostUserLoginRefusals = 0.30;

// The constants of the chosen-rate rule.
struct ImpostorRateRule {
  double rate = kImpostorLoginRate;
  double proxy_output = kProxyNetworkOutput;
  double most_user_refusals = kMostUserLoginRefusals;
};
inline constexpr ImpostorRateRule kNormalRateRule{kImpostorLoginRate, kProxyNetworkOutput,
                                                  kMostUserLoginRefusals};
inline constexpr ImpostorRateRule kStrictRateRule{
    kStrictImpostorLoginRate, kStrictProxyNetworkOutput, kStrictMostUserLoginRefusals};

// √(proxy_output · exp(−distance / d_med)).
double ProxyScore(double distance, const TypingFigures& figures,
                  double proxy_output = kProxyNetworkOutput);

// The share of logins granted at `threshold`, one login starting at each score and taking
// the following scores as the rule asks for them (a login that runs out is concluded).
double GrantedLoginShare(const std::vector<double>& scores, double threshold,
                         const StepUpRule& rule);

// The threshold for `book` with the figures of its user rows. Without impostor rows, or with
// fewer than kMinUserRows user rows, the spread's threshold (AcceptanceThreshold).
double ImpostorRateThreshold(const EnrolmentBook& book, const TypingFigures& figures,
                             const ImpostorRateRule& rate_rule = kNormalRateRule,
                             const StepUpRule& rule = kStepUpRule);

}  // namespace recognition

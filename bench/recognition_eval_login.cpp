/*
 * Replays one evaluation case as logins that may take several typings, and gathers the counts and
 * scores in a RunResult. RunLogins enrols the recogniser, then takes the tested sessions in order:
 * the user's logins, the attacker's if there is one, the impostors', and last EndSession, where
 * the recogniser may learn again. LoginDesk scores the rows and passes the scores to
 * DecideStepUpLogin, which draws one at a time until the login is settled. The order matters
 * because typings admitted in one session can change the recogniser that scores the next.
 */
#include "bench/recognition_eval_login.h"

#include <memory>
#include <vector>

#include "bench/recognition_eval_recognition.h"

namespace recognition_eval {
namespace {

using Login = LoginDecision;

// Decides logins on a recogniser as it stands.
class LoginDesk {
 public:
  // The plain recogniser is held to the single-typing rule whatever rule is passed in. single_ is
  // worked out from rule_, not from the argument, so rule_ must stay declared before it: members
  // are initialised in declaration order.
  LoginDesk(Recognition& recognition, Recogniser recogniser, recognition::StepUpRule rule)
      : recognition_(recognition),
        rule_(recogniser == Recogniser::kPlain ? recognition::kSingleTypingRule : rule),
        single_(rule_.max_typings <= 1) {}

  // One login from rows[first], then rows[first + 1], … (modulo the rows' count when `wrap`);
  // `scores` holds each row's score.
  Login Decide(const std::vector<double>& scores, std::size_t first, bool wrap) const {
    if (single_) {  // exactly the recogniser's own decision
      return Login{recognition_.Accepts(scores[first]), 1};
    }
    return DecideStepUpLogin(scores, first, wrap, recognition_.Threshold(), rule_);
  }

  std::vector<double> Scores(const Rows& rows) const {
    std::vector<double> scores;
    scores.reserve(rows.size());
    for (const recognition::TypingRow& row : rows) scores.push_back(recognition_.Score(row));
    return scores;
  }

  // The rows' logins in order; the typings of each granted login are offered for admission.
  // Returns the typings admitted; `logins`, `granted` and `typings` are added to.
  int LoginInTurn(const Rows& rows, std::vector<double>* all_scores, long* logins, long* granted,
                  long* typings) {
    // All rows are scored before the first Admit, so every decision in this pass rests on the
    // recogniser as it was on entry.
    const std::vector<double> scores = Scores(rows);
    if (all_scores) all_scores->insert(all_scores->end(), scores.begin(), scores.end());
    int admitted = 0;
    // A login uses up the rows it asked for: logins of 1, 3 and 1 typings over five rows put i at
    // 0, 1 and 4, then end the loop. This relies on each login taking at least one typing.
    for (std::size_t i = 0; i < rows.size();) {
      const Login login = Decide(scores, i, false);
      ++*logins;
      *typings += login.typings;
      if (login.granted) {
        ++*granted;
        // Every typing of the granted login is offered with its own score, so one login can have
        // some typings admitted and others not.
        for (int k = 0; k < login.typings; ++k)
          if (recognition_.Admit(rows[i + std::size_t(k)], scores[i + std::size_t(k)]))
            ++admitted;
      }
      i += std::size_t(login.typings);
    }
    return admitted;
  }

 private:
  Recognition& recognition_;
  recognition::StepUpRule rule_;
  bool single_;
};

}  // namespace

LoginDecision DecideStepUpLogin(const std::vector<double>& scores, std::size_t first, bool wrap,
                                double threshold, const recognition::StepUpRule& rule) {
  LoginDecision login;
  recognition::StepUpLogin step_up(rule);
  for (std::size_t k = first;; ++k) {
    if (k >= scores.size()) {
      // The scores have run out. A wrapping login goes on from the first score only when there are
      // enough for the longest login, so no row counts twice in it: with 5 scores, first = 4 and
      // at most 3 typings, it can read 4, 0, 1. Otherwise the login is concluded on the typings it
      // has.
      if (!wrap || scores.size() < std::size_t(rule.max_typings)) {
        login.granted = step_up.Conclude() == recognition::LoginStep::kGrant;
        break;
      }
      k = 0;
    }
    const recognition::LoginStep step = step_up.Add(scores[k], threshold);
    if (step != recognition::LoginStep::kAnotherTyping) {
      login.granted = step == recognition::LoginStep::kGrant;
      break;
    }
  }
  login.typings = step_up.typings();
  return login;
}

double AdaptiveRunScore(const recognition::RecognitionProfile& profile,
                        const recognition::TypingRow& row, std::span<const double> network_outputs) {
  return recognition::ScoreTyping(profile, row, recognition::EnsembleOutput(network_outputs));
}

RunResult RunLogins(const EvalCase& eval_case, Recogniser recogniser, const LoginOptions& options) {
  RunResult result;
  std::unique_ptr<Recognition> recognition =
      Enrol(eval_case, recogniser, options.admission_distance, result, options.strictness,
            options.networks_learned);
  // Enrol has already put the reason in result.error; the counts stay zero and logins.counted
  // stays false.
  if (!recognition) return result;
  result.threshold = recognition->Threshold();
  result.logins.counted = true;
  LoginDesk desk(*recognition, recogniser, options.rule);
  const std::size_t impostor_count = eval_case.test_impostors.size();
  // The rows lie subject after subject, the same number for each, so 225 rows of 45 impostors give
  // blocks of 5. The guard avoids dividing by zero when there are no impostors.
  const std::size_t rows_per_impostor =
      impostor_count > 0 ? eval_case.impostor_tests.size() / impostor_count : 0;
  // Index 0 is session 2, so a first_test_session of 4 starts at s = 2. Earlier sessions are left
  // out entirely, impostor tests included.
  for (int s = eval_case.first_test_session - kFirstTestSession; s < kTestSessions; ++s) {
    long logins = 0, granted = 0;
    desk.LoginInTurn(eval_case.user_sessions[s], &result.genuine_scores, &logins, &granted,
                     &result.logins.genuine_typings);
    result.genuine_tests[s] = int(logins);
    result.genuine_refused[s] = int(logins - granted);
    if (s < kAttackSessions && eval_case.attacker >= 0) {
      long tries = 0, in = 0, typings = 0;
      result.attacker_admitted +=
          desk.LoginInTurn(eval_case.attacker_tries[s], nullptr, &tries, &in, &typings);
    }
    if (s == kTestSessions - 1 && eval_case.attacker >= 0) {
      long tests = 0, in = 0;
      // Nothing is learned after the last session, so admissions here change nothing.
      desk.LoginInTurn(eval_case.attacker_final, nullptr, &tests, &in,
                       &result.logins.attacker_final_typings);
      result.attacker_final_tests += int(tests);
      result.attacker_final_accepted += int(in);
    }
    // Each impostor's rows, one login starting at each of them.
    for (std::size_t m = 0; m < impostor_count; ++m) {
      const auto begin = eval_case.impostor_tests.begin() + std::ptrdiff_t(m * rows_per_impostor);
      const Rows rows(begin, begin + std::ptrdiff_t(rows_per_impostor));
      const std::vector<double> scores = desk.Scores(rows);
      result.impostor_scores.insert(result.impostor_scores.end(), scores.begin(), scores.end());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Impostor typings are decided but never offered to Admit, so these logins cannot alter
        // the user's rows. Wrapping stays within one impostor, since `scores` covers only that
        // impostor's block.
        const Login login = desk.Decide(scores, i, true);
        ++result.impostor_tests;
        result.logins.impostor_typings += login.typings;
        if (login.granted) ++result.impostor_accepted;
      }
    }
    if (s + 1 < kTestSessions) recognition->EndSession(kFirstTestSession + s, result);
  }
  return result;
}

}  // namespace recognition_eval

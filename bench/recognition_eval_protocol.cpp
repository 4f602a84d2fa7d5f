/*
 * Turns the recorded typings into one EvalCase. BuildCase checks the input, takes the user's rows,
 * then deals the other subjects out of one shuffled list: enrolment impostors first, then the
 * attacker if there is one, then the test impostors. SessionRows selects and orders a session, and
 * Draw samples from it. One seeded generator feeds the shuffle and the draws in turn, so
 * reordering those calls changes which rows a given subject and split get.
 */
#include "bench/recognition_eval_protocol.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace recognition_eval {
namespace {

// Fisher–Yates with the generator's raw numbers, so the order does not depend on the
// standard library's distributions.
template <class T>
void Shuffle(std::vector<T>& items, std::mt19937_64& random) {
  for (std::size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[random() % i]);
}

// The subject's rows of one session, reps in order.
std::vector<const KeystrokeRow*> SessionRows(const Subject& subject, int session) {
  std::vector<const KeystrokeRow*> rows;
  for (const KeystrokeRow& row : subject.rows)
    if (row.session == session) rows.push_back(&row);
  std::stable_sort(rows.begin(), rows.end(),
                   [](const KeystrokeRow* a, const KeystrokeRow* b) { return a->rep < b->rep; });
  return rows;
}

// `count` rows drawn without repetition (all when there are fewer), in their original order.
Rows Draw(const std::vector<const KeystrokeRow*>& rows, std::size_t count,
          std::mt19937_64& random) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  Shuffle(order, random);
  // The first entries of a shuffled index list are a sample without repetition, and sorting them
  // restores session order. With count 2 and a shuffled order of 3, 0, 2, 1, rows 0 and 3 are
  // kept.
  order.resize(std::min(count, order.size()));
  std::sort(order.begin(), order.end());
  Rows drawn;
  for (std::size_t i : order) drawn.push_back(rows[i]->timings);
  return drawn;
}

}  // namespace

bool BuildCase(const std::vector<Subject>& subjects, int subject, int split, bool attack,
               EvalCase* eval_case, std::string* error, int enrol_sessions) {
  const Subject& user = subjects.at(std::size_t(subject));
  // The user is not counted: 6 others without an attack and 7 with one, so 7 or 8 subjects in all.
  // This keeps the indexing of others below in range.
  const int needed = kEnrolmentImpostors + 1 + (attack ? 1 : 0);
  if (int(subjects.size()) - 1 < needed) {
    *error = "the protocol needs " + std::to_string(needed + 1) + " subjects; the file has " +
             std::to_string(subjects.size());
    return false;
  }
  EvalCase result;
  result.subject = subject;
  result.split = split;
  result.first_test_session = enrol_sessions + 1;
  for (int session = 1; session <= enrol_sessions; ++session)
    for (const KeystrokeRow* row : SessionRows(user, session))
      if (row->rep <= kEnrolmentReps) result.enrolment.user_rows.push_back(row->timings);
  if (result.enrolment.user_rows.empty()) {
    *error = user.name + " has no typing in session 1";
    return false;
  }
  // The slots count from session 2 whatever was enrolled from: with enrol_sessions 3 testing
  // starts at session 4, so s starts at 2 and slots 0 and 1 stay empty.
  for (int s = result.first_test_session - kFirstTestSession; s < kTestSessions; ++s)
    for (const KeystrokeRow* row : SessionRows(user, kFirstTestSession + s))
      result.user_sessions[s].push_back(row->timings);

  // The step of 1000003 keeps the seeds of different subjects apart while splits stay below it.
  // The attack flag is left out, so a case gets the same enrolment impostors and rows with or
  // without an attack.
  std::mt19937_64 random(0x5eed0000ull + uint64_t(subject) * 1000003ull + uint64_t(split));
  std::vector<int> others;
  for (int i = 0; i < int(subjects.size()); ++i)
    if (i != subject) others.push_back(i);
  Shuffle(others, random);

  std::size_t next = 0;
  for (; next < std::size_t(kEnrolmentImpostors); ++next) {
    const int other = others[next];
    result.enrolment_impostors.push_back(other);
    const Rows rows = Draw(SessionRows(subjects[other], 1), kRowsPerEnrolmentImpostor, random);
    result.enrolment.impostor_rows.insert(result.enrolment.impostor_rows.end(), rows.begin(),
                                          rows.end());
  }
  if (attack) {
    result.attacker = others[next++];
    const Subject& attacker = subjects[result.attacker];
    for (int s = result.first_test_session - kFirstTestSession; s < kAttackSessions; ++s) {
      const std::vector<const KeystrokeRow*> rows = SessionRows(attacker, kFirstTestSession + s);
      for (std::size_t r = 0; r < rows.size() && r < std::size_t(kTriesPerAttackSession); ++r)
        result.attacker_tries[s].push_back(rows[r]->timings);
    }
    for (const KeystrokeRow* row : SessionRows(attacker, kLastTestSession))
      result.attacker_final.push_back(row->timings);
  }
  for (; next < others.size(); ++next) {
    const int other = others[next];
    result.test_impostors.push_back(other);
    const Rows drawn = Draw(SessionRows(subjects[other], 1), kRowsPerTestImpostor, random);
    result.impostor_tests.insert(result.impostor_tests.end(), drawn.begin(), drawn.end());
  }
  *eval_case = std::move(result);
  return true;
}

}  // namespace recognition_eval

#pragma once
// Which rows one measurement run uses, for one subject (the user) and one split:
// - enrolment: the user's session 1, reps 1–50, as the user's rows (with several enrolment
//   sittings, sessions 1..N, reps 1–50 of each, and the test starts at session N + 1); 10 session-1 rows of each
//   of 5 other subjects as impostor rows;
// - test: the user's sessions 2–8 in order, and 5 rows of each remaining subject as impostors;
// - with an attack: one of the remaining subjects is the attacker instead (not among the
//   impostors): 20 tries in each of sessions 2–7, then its session 8.
// The split chooses the other subjects and their rows, from a generator seeded by subject and
// split, so a run is the same every time and splits differ.
#include <array>
#include <string>
#include <vector>

#include "bench/recognition_eval_data.h"
#include "typing/recognition/typing_row.h"

namespace recognition_eval {

inline constexpr int kFirstTestSession = 2;
inline constexpr int kLastTestSession = 8;
inline constexpr int kTestSessions = kLastTestSession - kFirstTestSession + 1;
inline constexpr int kEnrolmentReps = 50;
inline constexpr int kEnrolmentImpostors = 5;
inline constexpr int kRowsPerEnrolmentImpostor = 10;
inline constexpr int kRowsPerTestImpostor = 5;
inline constexpr int kLastAttackSession = 7;
inline constexpr int kAttackSessions = kLastAttackSession - kFirstTestSession + 1;
inline constexpr int kTriesPerAttackSession = 20;

using Rows = std::vector<recognition::TypingRow>;

struct EvalCase {
  int subject = 0;
  int split = 0;
  int first_test_session = kFirstTestSession;
  recognition::EnrolmentBook enrolment;
  std::vector<int> enrolment_impostors;              // subject indices
  std::array<Rows, kTestSessions> user_sessions;     // sessions 2..8, reps in order (those
                                                     // enrolled from are empty)
  std::vector<int> test_impostors;                   // subject indices
  Rows impostor_tests;                               // their rows, subject after subject
  int attacker = -1;                                 // subject index, -1 without an attack
  std::array<Rows, kAttackSessions> attacker_tries;  // sessions 2..7 (tested ones only)
  Rows attacker_final;                               // its session 8
};

// Builds the case; false, with `error`, when the user has no session-1 row or there are not
// enough other subjects (5 for the enrolment, 1 to test, 1 more for an attack).
// `enrol_sessions` (1 to 7): the user's sessions enrolled from.
bool BuildCase(const std::vector<Subject>& subjects, int subject, int split, bool attack,
               EvalCase* eval_case, std::string* error, int enrol_sessions = 1);

}  // namespace recognition_eval

// The measurement's protocol on a tiny synthetic keystroke table: which rows enrol, which
// test, who attacks, and how splits differ. Each row's timing values name its subject,
// session and rep, so every chosen row can be traced back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "bench/recognition_eval_data.h"
#include "bench/recognition_eval_protocol.h"

namespace {

namespace fs = std::filesystem;
using recognition_eval::EvalCase;
using recognition_eval::Subject;

// One subject under test and five enrolment impostors leave three of the nine as test impostors,
// or two when another one attacks.
constexpr int kSubjects = 9;
// It is above 20, so the cap on an attacker's tries per session shows.
constexpr int kReps = 24;  // fewer than the protocol asks for: it takes what there is

// f0 = subject index, f1 = session, f2 = rep.
int SubjectOf(const recognition::TypingRow& row) { return row[0]; }
int SessionOf(const recognition::TypingRow& row) { return row[1]; }
int RepOf(const recognition::TypingRow& row) { return row[2]; }

// Writes the synthetic table anew for each test and reads it back through ReadKeystrokes, so the
// tests cover the reader and BuildCase together.
class EvalProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from writing over each other's
    // table.
    path_ = (fs::temp_directory_path() / ("recognition-eval-" + std::to_string(::getpid()) + ".tsv")).string();
    std::ofstream file(path_);
    file << "subject\tsession\trep";
    for (int k = 0; k < 17; ++k) file << "\tf" << k;
    file << "\n";
    // Rows go out by subject, then session, then rep: 9 × 8 × 24 = 1728 lines after the header.
    // The order checks below rely on this.
    for (int s = 0; s < kSubjects; ++s)
      for (int session = 1; session <= 8; ++session)
        for (int rep = 1; rep <= kReps; ++rep) {
          // Subject, session and rep appear twice: first as the table's own columns, then as f0 to
          // f2, because a TypingRow carries only the timing values.
          file << "t" << s << '\t' << session << '\t' << rep << '\t' << s << '\t' << session << '\t' << rep;
          // f3 to f16 are the same in every row, so only the first three values tell rows apart.
          for (int k = 3; k < 17; ++k) file << '\t' << 50000 + k;
          file << "\n";
        }
    // Closing flushes the buffered tail; without it the reader could miss the last rows.
    file.close();
    std::string error;
    ASSERT_TRUE(recognition_eval::ReadKeystrokes(path_, &subjects_, &error)) << error;
  }
  void TearDown() override { fs::remove(path_); }

  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
  // failure the caller still gets whatever BuildCase left in the case.
  EvalCase Case(int subject, int split, bool attack) {
    EvalCase eval_case;
    std::string error;
    EXPECT_TRUE(recognition_eval::BuildCase(subjects_, subject, split, attack, &eval_case, &error))
        << error;
    return eval_case;
  }

  std::string path_;
  std::vector<Subject> subjects_;
};

TEST_F(EvalProtocol, ReadsSubjectsInFileOrder) {
  ASSERT_EQ(subjects_.size(), std::size_t(kSubjects));
  EXPECT_EQ(subjects_[0].name, "t0");
  EXPECT_EQ(subjects_[8].name, "t8");
  EXPECT_EQ(subjects_[3].rows.size(), std::size_t(8 * kReps));
}

TEST_F(EvalProtocol, EnrolsWithSessionOneAndTestsTheLaterSessionsInOrder) {
  const EvalCase c = Case(3, 0, false);
  // The size is asserted, not just expected, because the loop below indexes up to kReps.
  ASSERT_EQ(c.enrolment.user_rows.size(), std::size_t(kReps));
  for (int r = 0; r < kReps; ++r) {
    EXPECT_EQ(SubjectOf(c.enrolment.user_rows[r]), 3);
    EXPECT_EQ(SessionOf(c.enrolment.user_rows[r]), 1);
    EXPECT_EQ(RepOf(c.enrolment.user_rows[r]), r + 1);
  }
  for (int s = 0; s < recognition_eval::kTestSessions; ++s) {
    ASSERT_EQ(c.user_sessions[s].size(), std::size_t(kReps));
    for (int r = 0; r < kReps; ++r) {
      EXPECT_EQ(SubjectOf(c.user_sessions[s][r]), 3);
      // Index 0 holds session 2, since session 1 is used up by enrolment.
      EXPECT_EQ(SessionOf(c.user_sessions[s][r]), s + 2);
      EXPECT_EQ(RepOf(c.user_sessions[s][r]), r + 1);
    }
  }
}

TEST_F(EvalProtocol, ImpostorsAreOtherSubjectsEachUsedForOneRoleOnly) {
  for (bool attack : {false, true}) {
    const EvalCase c = Case(3, 0, attack);
    // Sets drop repeats, so the sizes below count distinct subjects.
    std::set<int> enrolment(c.enrolment_impostors.begin(), c.enrolment_impostors.end());
    std::set<int> tests(c.test_impostors.begin(), c.test_impostors.end());
    EXPECT_EQ(enrolment.size(), 5u);
    // 9 − 1 − 5 = 3 test impostors without an attack, 2 with one.
    EXPECT_EQ(tests.size(), std::size_t(kSubjects - 1 - 5 - (attack ? 1 : 0)));
    EXPECT_EQ(enrolment.count(3) + tests.count(3), 0u);
    for (int t : tests) EXPECT_EQ(enrolment.count(t), 0u);
    // A negative attacker index means that the case has no attacker.
    EXPECT_EQ(c.attacker >= 0, attack);
    if (attack) {
      EXPECT_NE(c.attacker, 3);
      EXPECT_EQ(enrolment.count(c.attacker) + tests.count(c.attacker), 0u);
    }

    // 10 session-1 rows of each enrolment impostor, 5 session-1 rows of each test impostor,
    // no row twice.
    ASSERT_EQ(c.enrolment.impostor_rows.size(), 50u);
    ASSERT_EQ(c.impostor_tests.size(), 5 * tests.size());
    // Shared by both loops, so a row used for enrolment and again for testing is caught too.
    // Subject and rep are enough as a key because each row is also checked to be from session 1.
    std::set<std::pair<int, int>> seen;
    for (const auto& row : c.enrolment.impostor_rows) {
      EXPECT_EQ(enrolment.count(SubjectOf(row)), 1u);
      EXPECT_EQ(SessionOf(row), 1);
      EXPECT_TRUE(seen.insert({SubjectOf(row), RepOf(row)}).second);
    }
    for (const auto& row : c.impostor_tests) {
      EXPECT_EQ(tests.count(SubjectOf(row)), 1u);
      EXPECT_EQ(SessionOf(row), 1);
      EXPECT_TRUE(seen.insert({SubjectOf(row), RepOf(row)}).second);
    }
  }
}

TEST_F(EvalProtocol, TheAttackerTriesTwentyTimesInSessionsTwoToSevenThenTypesSessionEight) {
  const EvalCase c = Case(5, 0, true);
  for (int s = 0; s < recognition_eval::kAttackSessions; ++s) {
    // min(24, 20) = 20 tries, though the attacker has 24 rows in each session.
    ASSERT_EQ(c.attacker_tries[s].size(), std::size_t(std::min(kReps, 20)));
    for (const auto& row : c.attacker_tries[s]) {
      EXPECT_EQ(SubjectOf(row), c.attacker);
      EXPECT_EQ(SessionOf(row), s + 2);
    }
  }
  // The cap on tries does not apply to the last session: all 24 rows are there.
  ASSERT_EQ(c.attacker_final.size(), std::size_t(kReps));
  for (const auto& row : c.attacker_final) EXPECT_EQ(SessionOf(row), 8);
}

TEST_F(EvalProtocol, ASplitIsTheSameEveryTimeAndSplitsDiffer) {
  int differing = 0;
  for (int subject = 0; subject < kSubjects; ++subject) {
    const EvalCase first = Case(subject, 0, false);
    const EvalCase again = Case(subject, 0, false);
    const EvalCase other = Case(subject, 1, false);
    EXPECT_EQ(first.enrolment.impostor_rows, again.enrolment.impostor_rows);
    EXPECT_EQ(first.impostor_tests, again.impostor_tests);
    // The split changes the choice of impostors, not the user's own enrolment rows.
    EXPECT_EQ(first.enrolment.user_rows, other.enrolment.user_rows);
    if (first.enrolment.impostor_rows != other.enrolment.impostor_rows) ++differing;
  }
  // Two splits may happen to draw the same rows for one subject, so only a majority must differ:
  // more than 9 / 2 = 4, that is at least five.
  EXPECT_GT(differing, kSubjects / 2);
}

TEST_F(EvalProtocol, TooFewSubjectsOrAMalformedFileAreErrors) {
  // Six subjects are one too few: the user and five enrolment impostors leave nobody to test with.
  std::vector<Subject> few(subjects_.begin(), subjects_.begin() + 6);
  EvalCase c;
  std::string error;
  EXPECT_TRUE(recognition_eval::BuildCase(subjects_, 0, 0, true, &c, &error)) << error;
  EXPECT_FALSE(recognition_eval::BuildCase(few, 0, 0, false, &c, &error));
  EXPECT_NE(error, "");

  // The row has one timing value instead of 17. The temporary stream closes at the end of the
  // statement, so the line is on disk before the read.
  std::ofstream(path_, std::ios::app) << "t0\t1\t1\t5\n";
  std::vector<Subject> read;
  error.clear();
  EXPECT_FALSE(recognition_eval::ReadKeystrokes(path_, &read, &error));
  EXPECT_NE(error.find(":" + std::to_string(2 + kSubjects * 8 * kReps) + ":"), std::string::npos) << error;
}

}  // namespace

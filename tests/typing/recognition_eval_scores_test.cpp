// The measurement's score file: every genuine score in the session it was taken in, the
// impostors' scores once per session, and each recogniser's own decision rule at the run's
// threshold (the plain one accepts only above it, the adaptive one from it on).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bench/recognition_eval_scores.h"

namespace {

using recognition_eval::Recogniser;
using recognition_eval::RecogniserRuns;
using recognition_eval::RunResult;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A run with two genuine tests in session 2, none in 3, one in 4, and one impostor row scored
// in each of the seven sessions.
RunResult SmallRun(double threshold) {
  RunResult run;
  run.threshold = threshold;
  run.genuine_scores = {0.95, 0.9, 0.5};
  run.genuine_tests[0] = 2;
  run.genuine_tests[2] = 1;
  for (int i = 0; i < recognition_eval::kTestSessions; ++i) run.impostor_scores.push_back(0.1 * i);
  return run;
}

TEST(EvalScores, EachScoreHasItsSessionTypistAndTheRecognisersDecision) {
  const std::vector<recognition_eval::Subject> subjects = {{"s004", {}}};
  const std::vector<RecogniserRuns> all = {
      {Recogniser::kPlain, {{SmallRun(0.9)}}},
      {Recogniser::kAdaptive, {{SmallRun(0.9)}}},
  };
  std::ostringstream out;
  recognition_eval::WriteScores(out, subjects, all);
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u + 2u * (3u + 7u));
  EXPECT_EQ(lines[0], "recogniser,subject,split,session,typist,score,threshold,accepted");
  struct Case {
    std::size_t line;
    const char* text;
  };
  const Case cases[] = {
      {1, "specified,s004,0,2,genuine,0.94999999999999996,0.90000000000000002,1"},
      // Exactly at the threshold: refused by the plain recogniser, accepted by the adaptive one.
      {2, "specified,s004,0,2,genuine,0.90000000000000002,0.90000000000000002,0"},
      {3, "specified,s004,0,4,genuine,0.5,0.90000000000000002,0"},
      {4, "specified,s004,0,2,impostor,0,0.90000000000000002,0"},
      {10, "specified,s004,0,8,impostor,0.60000000000000009,0.90000000000000002,0"},
      {12, "adaptive,s004,0,2,genuine,0.90000000000000002,0.90000000000000002,1"},
      {14, "adaptive,s004,0,2,impostor,0,0.90000000000000002,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(lines[c.line], c.text) << "line " << c.line;
}

}  // namespace

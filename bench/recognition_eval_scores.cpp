/*
 * Writes the scores kept in each run as CSV, within a split the genuine ones first and then the
 * impostor ones. A RunResult holds flat score lists without session numbers, so WriteScores works
 * the session out from the order in which Run appended them. The accepted column is decided again
 * here from score and threshold.
 */
#include "bench/recognition_eval_scores.h"

#include <cstdio>

#include "typing/recognition/adaptive_recogniser.h"
#include "typing/recognition/plain_recogniser.h"

namespace recognition_eval {
namespace {

// For the plain recogniser a score equal to the threshold is refused.
bool Accepted(Recogniser recogniser, double score, double threshold) {
  return recogniser == Recogniser::kPlain ? score > threshold
                                          : recognition::Accepts(score, threshold);
}

// Full precision: the plot sweeps thresholds between neighbouring scores.
std::string Number(double value) {
  char text[32];
  // 17 significant digits give back the same double when read, and the longest such text, 24
  // characters, fits the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void WriteLine(std::ostream& out, const char* recogniser, const std::string& subject, int split,
               int session, const char* typist, double score, double threshold, bool accepted) {
  out << recogniser << ',' << subject << ',' << split << ',' << session << ',' << typist << ','
      << Number(score) << ',' << Number(threshold) << ',' << (accepted ? 1 : 0) << '\n';
}

}  // namespace

void WriteScores(std::ostream& out, const std::vector<Subject>& subjects,
                 const std::vector<RecogniserRuns>& all) {
  out << "recogniser,subject,split,session,typist,score,threshold,accepted\n";
  for (const RecogniserRuns& runs : all) {
    const char* name = RecogniserName(runs.recogniser);
    for (std::size_t s = 0; s < runs.runs.size() && s < subjects.size(); ++s) {
      for (std::size_t split = 0; split < runs.runs[s].size(); ++split) {
        const RunResult& run = runs.runs[s][split];
        // The genuine scores are in session order, genuine_tests[i] of them in session i;
        // the impostors' rows are scored once in every session, as many each time.
        std::size_t g = 0;
        // g runs on across the sessions: with genuine_tests of 3 and 2, scores 0 to 2 belong to
        // session 2 and scores 3 and 4 to session 3.
        for (int i = 0; i < kTestSessions; ++i)
          for (int t = 0; t < run.genuine_tests[std::size_t(i)] && g < run.genuine_scores.size(); ++t, ++g)
            WriteLine(out, name, subjects[s].name, int(split), kFirstTestSession + i, "genuine",
                      run.genuine_scores[g], run.threshold,
                      Accepted(runs.recogniser, run.genuine_scores[g], run.threshold));
        const std::size_t perSession = run.impostor_scores.size() / std::size_t(kTestSessions);
        for (std::size_t k = 0; k < run.impostor_scores.size(); ++k) {
          // With 140 scores perSession is 20, so index 45 gives 45 / 20 = 2, which is session 4.
          // Fewer than 7 scores make perSession 0, and the check avoids dividing by it.
          const int session = kFirstTestSession + int(perSession == 0 ? 0 : k / perSession);
          WriteLine(out, name, subjects[s].name, int(split), session, "impostor",
                    run.impostor_scores[k], run.threshold,
                    Accepted(runs.recogniser, run.impostor_scores[k], run.threshold));
        }
      }
    }
  }
}

}  // namespace recognition_eval

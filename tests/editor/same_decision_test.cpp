// The editor's login and recognition_eval decide a step-up login with the same code: for the
// same profile, typing and outputs of the ensemble's networks, the login window's verdict and
// the number of typings it took are the measurement's, with the normal and with the strict
// threshold. The login asks each network of the profile by its generation in the store.
#include <QTemporaryDir>

#include "bench/recognition_eval_login.h"
#include "editor/login_attempt.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "synthetic_typist.h"
#include "typed_word.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace editor_test {
namespace {

struct SameDecisionCase {
  const char* name;
  recognition::Strictness strictness;
  std::vector<double> margins;  // score − threshold of each typing the login may ask for
  bool granted;                 // what both decide
  int typings;                  // after how many typings
};

class SameDecisionTest : public EditorOnBus, public ::testing::WithParamInterface<SameDecisionCase> {};

// The store holds at least an ensemble's networks of the trainer: the suite's, and more
// learned from the same book.
void StoreAnEnsemblesNetworks() {
  std::vector<typing::StoredNetwork> stored;
  ASSERT_OK_AND_ASSIGN(stored, typing::ReadStoredGenerations());
  if (stored.size() >= std::size_t(recognition::kEnsembleNetworks)) return;
  platform::Message request;
  ASSERT_EQ(TrainingRequest(&request), platform::B_OK);
  server_test::Peer trainer(protocol::CLAVITO_SIG);
  ASSERT_TRUE(trainer.Start());
  for (std::size_t n = stored.size(); n < std::size_t(recognition::kEnsembleNetworks); ++n) {
    const auto learned = server_test::LearnAgainUntilConverged(trainer, request);
    ASSERT_TRUE(learned.has_value());
    ASSERT_EQ(learned->what, protocol::MSG_LEARN_OK) << protocol::ErrorText(*learned);
  }
}

TEST_P(SameDecisionTest, TheEditorsLoginDecidesAsTheMeasurement) {
  ASSERT_NO_FATAL_FAILURE(StoreAnEnsemblesNetworks());
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path));
  const double normal = profile.threshold;
  recognition::SetStrictness(profile, GetParam().strictness);
  EXPECT_GE(profile.threshold, normal);
  // The ensemble: the three newest networks, the oldest first.
  std::vector<typing::StoredNetwork> stored;
  ASSERT_OK_AND_ASSIGN(stored, typing::ReadStoredGenerations());
  ASSERT_GE(stored.size(), std::size_t(recognition::kEnsembleNetworks));
  profile.networks.clear();
  std::vector<int32_t> generations;
  for (int m = recognition::kEnsembleNetworks - 1; m >= 0; --m) {
    profile.networks.push_back(stored[std::size_t(m)].identity);
    generations.push_back(stored[std::size_t(m)].generation);
  }
  ASSERT_OK(recognition::SaveProfile(path, profile));

  // The networks' outputs that give the typing each wanted score (apart, their mean the one
  // wanted), and the measurement's decision on the same typing and outputs.
  const recognition::TypingRow row = RowOf(UserRhythm());
  const double similarity = recognition::Similarity(row, profile.figures);
  std::vector<std::vector<double>> outputs;
  std::vector<double> scores;
  for (double margin : GetParam().margins) {
    const double score = profile.threshold + margin;
    const double mean = score * score / similarity;
    outputs.push_back({mean * 0.91, mean * 1.02, mean * 1.07});
    ASSERT_LE(outputs.back().back(), 1.0) << "the typing is too far from the profile for this margin";
    scores.push_back(recognition_eval::AdaptiveRunScore(profile, row, outputs.back()));
  }
  const recognition_eval::LoginDecision measured = recognition_eval::DecideStepUpLogin(
      scores, 0, false, profile.threshold, recognition::kStepUpRule);

  platform::Message thin;
  editor::LoginAttempt attempt(path, {}, [&thin](const platform::Message& request) {
    thin = request;
    return platform::B_OK;
  });
  using Kind = editor::LoginShow::Kind;
  std::string word = typing::word1;
  Kind decided = Kind::kNothing;
  int typings = 0;
  while (typings < int(outputs.size())) {
    ASSERT_EQ(attempt.Typed(word, CaptureOf(row)).kind, Kind::kSent);
    editor::LoginShow show;
    for (std::size_t m = 0; m < generations.size(); ++m) {
      SCOPED_TRACE("network " + std::to_string(m));
      const auto decoded = protocol::DecodeThinkRequest(thin);
      ASSERT_TRUE(decoded.ok());
      EXPECT_EQ(decoded->generation, generations[m]);
      ASSERT_EQ(decoded->inputs.size(), 1u);
      const std::span<const double> sent = decoded->inputs[0].first(size_t(recognition::kAdaptiveInputCount));
      const double output[] = {outputs[size_t(typings)][m]};
      protocol::ThinkAnswerWriter answer(recognition::kAdaptiveInputCount, 1);
      answer.Add(sent, output);
      show = attempt.Answer(answer.Finish());
      // Until the last network has answered the typing is not decided.
      if (m + 1 < generations.size()) {
        ASSERT_EQ(show.kind, Kind::kNothing);
      }
    }
    ++typings;
    if (show.kind != Kind::kAnotherTyping) {
      decided = show.kind;
      break;
    }
    word = attempt.AskedWord();
  }
  ASSERT_NE(decided, Kind::kNothing) << "the editor's login was not decided";
  EXPECT_EQ(decided == Kind::kGranted, measured.granted);
  EXPECT_EQ(typings, measured.typings);
  // The table reaches each way a login ends.
  EXPECT_EQ(measured.granted, GetParam().granted);
  EXPECT_EQ(measured.typings, GetParam().typings);
}

using recognition::Strictness;
INSTANTIATE_TEST_SUITE_P(
    Logins, SameDecisionTest,
    ::testing::Values(
        SameDecisionCase{"NormalSure", Strictness::kNormal, {0.05, 0.05, 0.05}, true, 1},
        SameDecisionCase{"NormalUnsureThenSure", Strictness::kNormal, {-0.1, 0.12, 0.05}, true, 2},
        SameDecisionCase{"NormalThreeUnsure", Strictness::kNormal, {-0.2, -0.02, -0.05}, false, 3},
        SameDecisionCase{"NormalRefused", Strictness::kNormal, {-0.3, 0.05, 0.05}, false, 1},
        SameDecisionCase{"StrictSure", Strictness::kStrict, {0.05, 0.05, 0.05}, true, 1},
        SameDecisionCase{"StrictUnsureThenSure", Strictness::kStrict, {-0.1, 0.12, 0.05}, true, 2},
        SameDecisionCase{"StrictThreeUnsure", Strictness::kStrict, {-0.2, -0.02, -0.05}, false, 3},
        SameDecisionCase{"StrictRefused", Strictness::kStrict, {-0.3, 0.05, 0.05}, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test

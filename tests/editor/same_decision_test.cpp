// The editor's login and recognition_eval decide a step-up login with the same code: for the
// same profile, typing and network outputs, the login window's verdict and the number of
// typings it took are the measurement's, with the normal and with the strict threshold.
#include <QTemporaryDir>

#include "bench/recognition_eval_login.h"
#include "editor/login_attempt.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "synthetic_typist.h"
#include "typed_word.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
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

TEST_P(SameDecisionTest, TheEditorsLoginDecidesAsTheMeasurement) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path));
  const double normal = profile.threshold;
  recognition::SetStrictness(profile, GetParam().strictness);
  EXPECT_GE(profile.threshold, normal);
  ASSERT_OK(recognition::SaveProfile(path, profile));

  // The network output that gives the typing each wanted score, and the measurement's
  // decision on the same typing and outputs.
  const recognition::TypingRow row = RowOf(UserRhythm());
  const double similarity = recognition::Similarity(row, profile.figures);
  std::vector<double> outputs;
  std::vector<double> scores;
  for (double margin : GetParam().margins) {
    const double score = profile.threshold + margin;
    outputs.push_back(score * score / similarity);
    ASSERT_LE(outputs.back(), 1.0) << "the typing is too far from the profile for this margin";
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
    const auto decoded = protocol::DecodeThinkRequest(thin);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->inputs.size(), 1u);
    const std::span<const double> sent = decoded->inputs[0].first(size_t(recognition::kAdaptiveInputCount));
    const double output[] = {outputs[size_t(typings)]};
    protocol::ThinkAnswerWriter answer(recognition::kAdaptiveInputCount, 1);
    answer.Add(sent, output);
    const editor::LoginShow show = attempt.Answer(answer.Finish());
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

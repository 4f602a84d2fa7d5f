// An adaptive login is a step-up login: a typing that leaves the attempt unsure asks for the
// next practice word, the same login goes on with it, and it is granted or refused once, after
// two or three typings, by the running mean of the typings' margins above the threshold; it
// counts once toward the lock-out, as a refusal from its first unsure typing on unless it ends
// granted.
#include <QTemporaryDir>

#include <cmath>

#include "editor/editor_texts.h"
#include "editor/login_attempt.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "typed_word.h"
#include "typing/practice_words.h"
#include "typing/step_up_text.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace editor_test {
namespace {

struct StepUpCase {
  const char* name;
  std::vector<double> margins;  // score − threshold of each typing
  bool granted;  // after the last
};

class StepUpJudgeTest : public EditorOnBus, public ::testing::WithParamInterface<StepUpCase> {};

TEST_P(StepUpJudgeTest, UnsureTypingsAskForMoreAndTheLoginIsDecidedOnce) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  // A threshold high enough that every margin of the table is a score in [0, 1]: the rows of
  // the training book are far from its impostors, so the rate's threshold lies low.
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, SaveTrainingProfile(path, 0.6));

  const recognition::TypingRow row = RowOf(UserRhythm());
  const double similarity = recognition::Similarity(row, profile.figures);
  platform::Message thin;
  editor::LoginAttempt attempt(path, {}, [&thin](const platform::Message& request) {
    thin = request;
    return platform::B_OK;
  });
  using Kind = editor::LoginShow::Kind;
  const std::vector<double>& margins = GetParam().margins;
  std::string word = "riverbend";
  for (std::size_t k = 0; k < margins.size(); ++k) {
    if (k > 0) {
      // Only the word asked for is taken.
      const editor::LoginShow other =
          attempt.Typed(typing::NextPracticeWord(word), CaptureOf(row));
      EXPECT_EQ(other.kind, Kind::kRefuseTyping);
      EXPECT_EQ(other.alert, typing::AnotherTypingText(word));
    }
    ASSERT_EQ(attempt.Typed(word, CaptureOf(row)).kind, Kind::kSent);
    const auto decoded = protocol::DecodeThinkRequest(thin);
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded->inputs.size(), 1u);
    ASSERT_GE(decoded->inputs[0].size(), size_t(recognition::kAdaptiveInputCount));
    const std::span<const double> sent =
        decoded->inputs[0].first(size_t(recognition::kAdaptiveInputCount));
    // The network output that gives this typing the wanted score.
    const double score = profile.threshold + margins[k];
    const double output[] = {score * score / similarity};
    protocol::ThinkAnswerWriter answer(recognition::kAdaptiveInputCount, 1);
    answer.Add(sent, output);
    const editor::LoginShow show = attempt.Answer(answer.Finish());
    const bool last = k + 1 == margins.size();
    const Kind decided = GetParam().granted ? Kind::kGranted : Kind::kEnded;
    EXPECT_EQ(show.kind, last ? decided : Kind::kAnotherTyping) << "typing " << k + 1;
    EXPECT_EQ(attempt.SteppingUp(), !last);
    word = typing::NextPracticeWord(word);
    EXPECT_EQ(attempt.AskedWord(), last ? "" : word);
    // One login, one count: one refusal from its first unsure typing on, which a grant clears.
    EXPECT_EQ(attempt.Throttle().RefusalsInARow(), last && GetParam().granted ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logins, StepUpJudgeTest,
    ::testing::Values(
        StepUpCase{"GrantedByTwo", {-0.10, 0.12}, true},
        StepUpCase{"RefusedByTwo", {-0.20, -0.35}, false},
        StepUpCase{"GrantedByThree", {-0.20, -0.02, 0.10}, true},
        StepUpCase{"RefusedByThree", {-0.20, -0.02, -0.05}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test

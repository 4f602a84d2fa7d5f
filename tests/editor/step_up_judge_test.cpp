// An adaptive login is a step-up login: a typing that leaves the judge unsure asks for one
// more, the same login goes on with it, and it is granted or refused once, after two or three
// typings, by the running mean of the typings' margins above the threshold.
#include <QTemporaryDir>

#include <cmath>

#include "editor/login_judge.h"
#include "editor_fixture.h"
#include "protocol/codec.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"
#include "tests/typing/result_testing.h"

namespace editor_test {
namespace {

struct StepUpCase {
  const char* name;
  std::vector<double> margins;  // score − threshold of each typing
  editor::LoginVerdict verdict;  // after the last
};

class StepUpJudgeTest : public EditorOnBus, public ::testing::WithParamInterface<StepUpCase> {};

TEST_P(StepUpJudgeTest, UnsureTypingsAskForMoreAndTheLoginIsDecidedOnce) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  std::string network;
  ASSERT_OK_AND_ASSIGN(network, typing::StoredNetworkIdentity());
  recognition::AdaptiveLearning learning;
  ASSERT_OK_AND_ASSIGN(learning, recognition::PrepareLearning(TrainingBook()));
  recognition::RecognitionProfile profile =
      recognition::EnrolProfile(TrainingBook(), learning.figures, network);
  // A threshold high enough that every margin of the table is a score in [0, 1]: the rows of
  // the training book are far from its impostors, so the rate's threshold lies low.
  profile.threshold = 0.6;
  ASSERT_OK(recognition::SaveProfile(path, profile));

  const recognition::TypingRow row = RowOf(UserRhythm());
  const double similarity = recognition::Similarity(row, profile.figures);
  editor::LoginJudge judge(path);
  const std::vector<double>& margins = GetParam().margins;
  for (std::size_t k = 0; k < margins.size(); ++k) {
    platform::Message thin;
    ASSERT_EQ(judge.Prepare(row, &thin), platform::B_OK);
    std::vector<double> sent;
    ASSERT_EQ(protocol::DecodeThinkInput(thin, 0, recognition::kAdaptiveInputCount, &sent),
              nullptr);
    // The network output that gives this typing the wanted score.
    const double score = profile.threshold + margins[k];
    const double output[] = {score * score / similarity};
    protocol::ThinkAnswerWriter answer(recognition::kAdaptiveInputCount, 1);
    answer.Add(sent, output);
    const std::optional<editor::Judgement> judgement = judge.Decide(answer.Finish());
    ASSERT_TRUE(judgement.has_value()) << "typing " << k + 1;
    const bool last = k + 1 == margins.size();
    EXPECT_EQ(judgement->another_typing, !last) << "typing " << k + 1;
    EXPECT_EQ(judge.SteppingUp(), !last);
    if (last) EXPECT_EQ(judgement->verdict, GetParam().verdict);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logins, StepUpJudgeTest,
    ::testing::Values(
        StepUpCase{"GrantedByTwo", {-0.10, 0.12}, editor::LoginVerdict::kGranted},
        StepUpCase{"RefusedByTwo", {-0.20, -0.35}, editor::LoginVerdict::kRefused},
        StepUpCase{"GrantedByThree", {-0.20, -0.02, 0.10}, editor::LoginVerdict::kGranted},
        StepUpCase{"RefusedByThree", {-0.20, -0.02, -0.05}, editor::LoginVerdict::kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test

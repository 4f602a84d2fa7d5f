// The login decides with the recogniser that belongs to the stored network: the user's
// profile only when it was enrolled for that network, the plain rule otherwise.
#include <QTemporaryDir>

#include "editor/login_attempt.h"
#include "login_rules_fixture.h"
#include "synthetic_typist.h"
#include "protocol/codec.h"
#include "typed_word.h"
#include "typing/enrolment_rows.h"
#include "typing/recognition/profile_file.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace editor_test {
namespace {

// For kOfAnotherNetwork a complete profile is saved too; only the network identity written in it
// differs, so nothing but that identity can turn the adaptive form off.
enum class ProfileKind { kNone, kOfThisNetwork, kOfAnotherNetwork };

// `adaptive` is expected twice: of the attempt's own Adaptive() and of the length of the vector it
// sends.
struct RuleCase {
  const char* name;
  ProfileKind profile;
  bool adaptive;
};

class LoginRuleTest : public LoginRules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(LoginRuleTest, TheRequestIsInTheInputFormOfTheRecogniserOfTheStoredNetwork) {
  QTemporaryDir home;
  const std::string path = home.filePath("clavito/user.profile").toStdString();
  if (GetParam().profile != ProfileKind::kNone) {
    // An identity that the stored network does not have; it stays in the profile for
    // kOfAnotherNetwork and is replaced below for kOfThisNetwork.
    std::string network = "1700000000 fnv1a64:0123456789abcdef";
    if (GetParam().profile == ProfileKind::kOfThisNetwork) {
      ASSERT_OK_AND_ASSIGN(network, typing::StoredNetworkIdentity());
    }
    recognition::AdaptiveLearning learning;
    ASSERT_OK_AND_ASSIGN(learning, recognition::PrepareLearning(TrainingBook()));
    // A failed save must stop the test here: with no profile on disk the kOfAnotherNetwork case
    // would pass by the plain rule without comparing identities.
    ASSERT_OK(recognition::SaveProfile(path, recognition::EnrolProfile(TrainingBook(),
                                                                       learning.figures, {network})));
  }

  const recognition::TypingRow row = RowOf(UserRhythm());
  platform::Message thin;
  // The sender keeps the request and reports B_OK, so Typed() returns kSent with no server
  // running.
  editor::LoginAttempt attempt(path, {}, [&thin](const platform::Message& request) {
    thin = request;
    return platform::B_OK;
  });
  ASSERT_EQ(attempt.Typed("riverbend", CaptureOf(row)).kind, editor::LoginShow::Kind::kSent);
  EXPECT_EQ(attempt.Adaptive(), GetParam().adaptive);

  const auto decoded = protocol::DecodeThinkRequest(thin);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded->inputs.size(), 1u);
  const std::span<const double> sent = decoded->inputs[0];
  ASSERT_GE(sent.size(), size_t(recognition::kTimingCount));
  // With the check above, a vector that fails this one holds exactly kTimingCount values, the
  // plain form.
  const bool eighteen = sent.size() >= size_t(recognition::kAdaptiveInputCount);
  EXPECT_EQ(eighteen, GetParam().adaptive);
  if (GetParam().adaptive) {
    EXPECT_EQ(sent[recognition::kAdaptiveInputCount - 1], 1.0);  // the constant input
  } else {
    // The plain form carries the timings divided by 100000: a row value of -10000 is sent as -0.1.
    EXPECT_DOUBLE_EQ(sent[2], row[2] / 100000.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, LoginRuleTest,
    ::testing::Values(RuleCase{"NoProfile", ProfileKind::kNone, false},
                      RuleCase{"ProfileOfThisNetwork", ProfileKind::kOfThisNetwork, true},
                      RuleCase{"ProfileOfAnotherNetwork", ProfileKind::kOfAnotherNetwork, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test

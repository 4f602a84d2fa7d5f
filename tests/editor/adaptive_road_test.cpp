// The whole road of adaptive recognition through the real server: the user enrols with the
// adaptive recogniser (the trainer's learning request and profile, built from synthetic
// rhythms), logs in to the editor, the accepted typing joins the profile and the network is
// learned again in the background by `clavito --relearn` (an ensemble of new networks, the
// newest generation 0), and the user logs in again with the new ensemble.
#include <QTemporaryDir>

#include "editor_fixture.h"
#include "platform/bus/roster.h"
#include "protocol/codec.h"
#include "protocol/protocol.h"
#include "tests/store/stored_generation.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition_choice.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace editor_test {
namespace {

class AdaptiveRoadTest : public EditorOnBus {
 protected:
  void SetUp() override {
    EditorOnBus::SetUp();
    // `clavito --relearn` finds the profile and the store where this server keeps them.
    kept_data_home_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(Server()->DataHome()));
    profile_path_ = typing::CurrentProfilePath();
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", kept_data_home_);
    EditorOnBus::TearDown();
  }

  void EnrolAdaptive() {
    EditorOnBus::EnrolAdaptive(profile_path_);
    if (HasFatalFailure()) return;
    // The stand-in trainer has gone: the editor must start `clavito --relearn` itself.
    ASSERT_TRUE(Until([] { return platform::roster::GetAppList(protocol::CLAVITO_SIG).empty(); }));
  }

  void NewEditor() {
    auto app = std::make_unique<editor::TextApp>(profile_path_);
    app->SetTrainerProgram(CLAVITO_EXE);
    UseApp(std::move(app));
  }

  // The last answer came from the adaptive network (18 inputs).
  bool AnsweredByTheAdaptiveNetwork() const {
    int32_t inputs = 0;
    return !Answers().empty() &&
           Answers().back().FindInt32(protocol::FIELD_INPUT_NEURONS, &inputs) == platform::B_OK &&
           inputs == recognition::kAdaptiveInputCount;
  }

  std::string profile_path_;
  QByteArray kept_data_home_;
};

TEST_F(AdaptiveRoadTest, EnrolLogInRelearnInTheBackgroundAndLogInAgain) {
  EnrolAdaptive();
  if (HasFatalFailure()) return;
  std::string enrolled_file;
  ASSERT_OK_AND_ASSIGN(enrolled_file, result_testing::Present(typing::StoredNetworkPath()));
  recognition::RecognitionProfile before;
  ASSERT_OK_AND_ASSIGN(before, result_testing::Present(recognition::LoadProfile(profile_path_)));

  NewEditor();
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(AnsweredByTheAdaptiveNetwork());
    EXPECT_TRUE(alerts_.seen.empty());
    // The relearn runs in its own process: the ensemble's networks, the newest generation 0,
    // the enrolled one aged past them, and the profile tied to the new networks with the
    // admitted typing among its rows.
    ASSERT_TRUE(Until([&] {
      const auto now = result_testing::Present(typing::StoredNetworkPath());
      if (!now.ok() || *now == enrolled_file) return false;
      const auto profile = result_testing::Present(recognition::LoadProfile(profile_path_));
      return profile.ok() && profile->networks != before.networks;
    }));
  });
  EXPECT_EQ(StoredGeneration(enrolled_file), std::optional<int32_t>(-recognition::kEnsembleNetworks));
  recognition::RecognitionProfile after;
  ASSERT_OK_AND_ASSIGN(after, result_testing::Present(recognition::LoadProfile(profile_path_)));
  std::string network;
  ASSERT_OK_AND_ASSIGN(network, typing::StoredNetworkIdentity());
  ASSERT_EQ(after.networks.size(), std::size_t(recognition::kEnsembleNetworks));
  EXPECT_EQ(after.networks.back(), network);
  EXPECT_EQ(after.book.user_rows.size(), before.book.user_rows.size() + 1);
  EXPECT_EQ(after.book.user_rows.back(), RowOf(UserRhythm()));
  EXPECT_EQ(after.threshold, before.threshold);  // fixed at enrolment

  std::string relearned_file;
  ASSERT_OK_AND_ASSIGN(relearned_file, result_testing::Present(typing::StoredNetworkPath()));
  NewEditor();
  RunApp([&] {
    ASSERT_TRUE(LogIn());
    EXPECT_TRUE(AnsweredByTheAdaptiveNetwork());
    // This typing was admitted too: its relearn ends before the test does.
    EXPECT_TRUE(Until([&] {
      const auto now = result_testing::Present(typing::StoredNetworkPath());
      if (!now.ok() || *now == relearned_file) return false;
      const auto profile = result_testing::Present(recognition::LoadProfile(profile_path_));
      return profile.ok() && profile->networks != after.networks;
    }));
  });
}

}  // namespace
}  // namespace editor_test

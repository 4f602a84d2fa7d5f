// Adaptive recognition in the trainer: the "Adaptive recognition" item and its saved
// setting, and one session through the real server with it on: the profile is enrolled and
// tied to the stored network, and the test phase scores with it.
#include <sys/stat.h>

#include <QAction>
#include <fstream>
#include <set>

#include "platform/gui/menu.h"
#include "trainer/clav_texts.h"
#include "trainer/rhythm_chart.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/recognition_choice.h"
#include "typing/recognition/profile_file.h"
#include "trainer/trainer_settings.h"
#include "typing/stored_network.h"
#include "tests/platform/result_testing.h"

namespace trainer_test {
namespace {

using AdaptiveTest = TrainerTest;

bool SavedAdaptive(const std::string& path) {
  const platform::Result<std::optional<trainer::TrainerSettings>> settings =
      trainer::LoadSettings(path);
  return settings.ok() && *settings && (*settings)->adaptive_recognition;
}

TEST_F(AdaptiveTest, TheMenuItemFollowsAboutAndSavesEachChoice) {
  RunTrainer([&] {
    platform::gui::Menu* menu = Window().Bar()->SubmenuAt(0);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemAt(0)->Label(), trainer::STR_MNU_FILE_ABOUT);
    platform::gui::MenuItem* item = menu->ItemAt(1);
    ASSERT_EQ(item, Window().AdaptiveItem());
    EXPECT_EQ(item->Label(), trainer::kAdaptiveItem);
    EXPECT_NE(menu->FindItem(trainer::STR_MNU_FILE_CLOSE), nullptr);
    EXPECT_FALSE(item->IsMarked());

    for (bool expected : {true, false}) {
      ASSERT_TRUE(item->Trigger());
      Settle();
      EXPECT_EQ(item->IsMarked(), expected);
      EXPECT_EQ(App().Adaptive().Enabled(), expected);
      EXPECT_EQ(SavedAdaptive(SettingsPath()), expected);
    }
    EXPECT_TRUE(alerts_.size() == 1 && alerts_[0].text == trainer::kStartQuestion);
  });
}

// The item reads as a choice to tick also while the setting is off, as it is at first: a
// check box, ticked as the setting is.
TEST_F(AdaptiveTest, TheMenuItemIsACheckBoxAlsoWhileUnticked) {
  RunTrainer([&] {
    platform::gui::MenuItem* item = Window().AdaptiveItem();
    ASSERT_NE(item, nullptr);
    for (bool ticked : {false, true, false}) {
      SCOPED_TRACE(ticked ? "ticked" : "unticked");
      EXPECT_TRUE(item->IsMarkable());
      EXPECT_TRUE(item->Action()->isCheckable());
      EXPECT_EQ(item->IsMarked(), ticked);
      EXPECT_EQ(App().Adaptive().Enabled(), ticked);
      ASSERT_TRUE(item->Trigger());
      Settle();
    }
  });
}

TEST_F(AdaptiveTest, AnAdaptiveSessionEnrolsAProfileOfTheStoredNetworkAndTestsWithIt) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());

    recognition::RecognitionProfile profile;
    ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
    std::string network;
    ASSERT_OK_AND_ASSIGN(network, typing::StoredNetworkIdentity());
    // The ensemble's networks, each learned by the server from its own initial weights: three
    // networks of different content, the last one stored now.
    ASSERT_EQ(profile.networks.size(), std::size_t(recognition::kEnsembleNetworks));
    EXPECT_EQ(profile.networks.back(), network);
    std::vector<typing::StoredNetwork> stored;
    ASSERT_OK_AND_ASSIGN(stored, typing::ReadStoredGenerations());
    std::optional<std::vector<int32_t>> generations = typing::GenerationsOf(profile.networks, stored);
    ASSERT_TRUE(generations.has_value());
    EXPECT_EQ(*generations, (std::vector<int32_t>{-2, -1, 0}));
    std::set<std::string> digests;
    for (const std::string& identity : profile.networks) digests.insert(identity.substr(identity.find(' ')));
    EXPECT_EQ(digests.size(), std::size_t(recognition::kEnsembleNetworks)) << "two networks are one";
    EXPECT_EQ(profile.book.user_rows.size(), 9u);
    EXPECT_EQ(profile.book.impostor_rows.size(), 6u);
    struct stat info {};
    ASSERT_EQ(::stat(ProfilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    struct Attempt {
      const char* name;
      Rhythm rhythm;
      const char* verdict;
    };
    for (const Attempt& a : {Attempt{"user", kUser, trainer::kGranted},
                             Attempt{"impostor", kImpostor, trainer::kDenied}}) {
      SCOPED_TRACE(a.name);
      alerts_.clear();
      AddWord(typing::word2, a.rhythm);
      Launch();
      ASSERT_TRUE(WaitFor([&] { return !alerts_.empty(); }));
      EXPECT_EQ(AlertTexts(), std::vector<std::string>{a.verdict});
      // Kept for the "Rhythm" window: scored against the profile's threshold.
      const std::optional<trainer::TestResult>& test = App().Adaptive().LastTest();
      ASSERT_TRUE(test.has_value());
      EXPECT_TRUE(test->adaptive);
      EXPECT_TRUE(test->scored);
      EXPECT_EQ(test->threshold, profile.threshold);
      EXPECT_EQ(test->granted, std::string(a.verdict) == trainer::kGranted);
      EXPECT_EQ(test->granted, test->score >= profile.threshold);
    }
  });
}

// The stored network has the adaptive inputs; its profile is damaged afterwards: the test
// sends nothing and says how to repair the profile.
TEST_F(AdaptiveTest, WithTheProfileDamagedAfterLearningTheTestSaysHowToRepairIt) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  RunTrainer([&] {
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    std::ofstream(ProfilePath(), std::ios::trunc) << "clavito-recognition-profile 2\nthreshold inf\n";
    alerts_.clear();
    AddWord(typing::word2, kUser);
    Launch();
    ASSERT_TRUE(WaitFor([&] { return !alerts_.empty(); }));
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{typing::kUnusableProfileText});
  });
}

bool ChartNames(const trainer::RhythmFigures& figures, const char* text) {
  for (const auto& note : trainer::RhythmChart(figures).notes)
    if (note.text == text) return true;
  return false;
}

// "Strict login" re-derives the learned profile's threshold for the strict rate and back, with
// the same network, and the Rhythm window names the profile's strictness.
TEST_F(AdaptiveTest, TheStrictLoginItemRederivesTheProfilesThresholdBothWays) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  RunTrainer([&] {
    platform::gui::MenuItem* item = Window().StrictItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Window().Bar()->SubmenuAt(0)->ItemAt(2), item);
    EXPECT_EQ(item->Label(), trainer::kStrictItem);
    EXPECT_TRUE(item->IsMarkable());
    EXPECT_FALSE(Window().CurrentRhythm().strictness.has_value());  // no profile yet
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    recognition::RecognitionProfile enrolled;
    ASSERT_OK_AND_ASSIGN(enrolled, result_testing::Present(recognition::LoadProfile(ProfilePath())));
    EXPECT_EQ(enrolled.strictness, recognition::Strictness::kNormal);
    EXPECT_TRUE(ChartNames(Window().CurrentRhythm(), trainer::kStrictnessNormal));

    for (recognition::Strictness wanted : {recognition::Strictness::kStrict, recognition::Strictness::kNormal}) {
      const bool strict = wanted == recognition::Strictness::kStrict;
      SCOPED_TRACE(strict ? "strict" : "normal");
      ASSERT_TRUE(item->Trigger());
      Settle();
      EXPECT_EQ(item->IsMarked(), strict);
      recognition::RecognitionProfile profile;
      ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
      EXPECT_EQ(profile.strictness, wanted);
      EXPECT_EQ(profile.networks, enrolled.networks);
      EXPECT_EQ(profile.book.user_rows, enrolled.book.user_rows);
      EXPECT_DOUBLE_EQ(profile.threshold, recognition::EnrolmentThreshold(profile.book, profile.figures, wanted));
      EXPECT_TRUE(ChartNames(Window().CurrentRhythm(), strict ? trainer::kStrictnessStrict : trainer::kStrictnessNormal));
    }
    for (const std::string& text : AlertTexts()) EXPECT_NE(text.rfind(trainer::kSettingNotSaved, 0), 0u) << text;
  });
}

// Chosen before any profile, the strictness is the next enrolment's; a damaged profile is not
// changed, the alert says why and the item keeps its mark.
TEST_F(AdaptiveTest, TheStrictLoginChosenFirstIsEnrolledAndADamagedProfileKeepsIt) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  RunTrainer([&] {
    platform::gui::MenuItem* item = Window().StrictItem();
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->Trigger());
    Settle();
    EXPECT_TRUE(item->IsMarked());
    ASSERT_NO_FATAL_FAILURE(LearnAdaptively());
    recognition::RecognitionProfile profile;
    ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
    EXPECT_EQ(profile.strictness, recognition::Strictness::kStrict);
    EXPECT_DOUBLE_EQ(profile.threshold, recognition::EnrolmentThreshold(profile.book, profile.figures,
                                                                        recognition::Strictness::kStrict));

    const std::string damaged = "clavito-recognition-profile 4\nthreshold inf\n";
    std::ofstream(ProfilePath(), std::ios::trunc) << damaged;
    alerts_.clear();
    ASSERT_TRUE(item->Trigger());
    ASSERT_TRUE(WaitFor([&] { return !alerts_.empty(); }));
    EXPECT_EQ(AlertTexts().front().rfind(trainer::kSettingNotSaved, 0), 0u) << AlertTexts().front();
    EXPECT_TRUE(item->IsMarked());
    std::ifstream file(ProfilePath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), damaged);
  });
}

}  // namespace
}  // namespace trainer_test

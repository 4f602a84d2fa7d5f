// The adaptive enrolment over several sittings: a start of the trainer hours after the
// profile's latest sitting begins the next sitting from the profile's rows, and a start
// within the hours is the same sitting; the status line counts the sitting's words, the
// book holds more than the plain recogniser's 100 rows, and the learning relearns with all
// of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ctime>
#include <string>

#include "trainer/clav_texts.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/recognition/profile_file.h"
#include "typing/recognition/sittings.h"
#include "trainer/trainer_settings.h"
#include "tests/platform/result_testing.h"

namespace trainer_test {
namespace {

// A typing of a practice word in the trainer's features (µs): every key held about `hold`,
// the next pressed about `gap` after the release, a little apart from row to row as the
// rounds a person types (and as AddRound's, which hold every key alike).
recognition::TypingRow RowOf(Rhythm rhythm, int variation) {
  static constexpr int32_t kHoldShiftMs[] = {-2, 2, 0, 1, -1};
  static constexpr int32_t kGapShiftMs[] = {4, -3, 1, -4, 2, 0, 3};
  const int32_t hold = (int32_t(rhythm.holdMs) + kHoldShiftMs[variation % 5]) * 1000;
  const int32_t gap = (int32_t(rhythm.gapMs) + kGapShiftMs[variation % 7]) * 1000;
  recognition::TypingRow row{};
  row[0] = hold;
  for (int k = 1; k < recognition::kTimingCount; k += 2) {
    row[size_t(k)] = hold;
    row[size_t(k + 1)] = gap;
  }
  return row;
}

class SittingsTest : public TrainerTest {
 protected:
  // A profile enrolled at one earlier sitting of `user_rows` typings, started `hours_ago`.
  void WriteProfileOfOneSitting(int user_rows, int64_t hours_ago) {
    recognition::RecognitionProfile profile;
    for (int r = 0; r < user_rows; ++r) profile.book.user_rows.push_back(RowOf(kUser, r));
    for (int r = 0; r < 6; ++r) profile.book.impostor_rows.push_back(RowOf(kImpostor, r));
    ASSERT_OK_AND_ASSIGN(profile.figures, recognition::ComputeFigures(profile.book.user_rows));
    profile.threshold = recognition::AcceptanceThreshold(profile.figures);
    profile.networks = {"1734858000 fnv1a64:0123456789abcdef"};
    earlier_start_ = int64_t(std::time(nullptr)) - hours_ago * 3600;
    profile.sittings = {{earlier_start_, int32_t(user_rows)}};
    ASSERT_OK(recognition::SaveProfile(ProfilePath(), profile));
  }

  int64_t earlier_start_ = 0;
};

struct LaterStart {
  const char* name;
  int earlier_rows;
  int64_t hours_ago;
  const char* status_at_start;
  const char* status_after_round;
  size_t sittings_after;
  int32_t last_sitting_rows;
};

class LaterStartTest : public SittingsTest, public ::testing::WithParamInterface<LaterStart> {};

TEST_P(LaterStartTest, StartsFromTheProfilesRowsAndRelearnsWithAllOfThem) {
  const LaterStart& c = GetParam();
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  ASSERT_NO_FATAL_FAILURE(WriteProfileOfOneSitting(c.earlier_rows, c.hours_ago));
  const int64_t started = int64_t(std::time(nullptr));
  RunTrainer([&] {
    // The window's thread fills the status line: wait for it rather than for a number of
    // event rounds, which a loaded machine may not give it.
    EXPECT_TRUE(WaitFor([&] { return Window().StatusLine()->Text() == c.status_at_start; }))
        << Window().StatusLine()->Text();
    EXPECT_EQ(View().State().book.Users(), c.earlier_rows);
    EXPECT_EQ(View().State().book.Impostors(), 6);
    AddRound(kUser);
    EXPECT_TRUE(WaitFor([&] { return Window().StatusLine()->Text() == c.status_after_round; }))
        << Window().StatusLine()->Text();
    ASSERT_TRUE(LaunchLearning()) << ::testing::PrintToString(AlertTexts());
  });
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
  // Relearned with every row: the earlier sittings' and this one's.
  EXPECT_EQ(profile.book.user_rows.size(), size_t(c.earlier_rows + 3));
  EXPECT_EQ(profile.book.impostor_rows.size(), 6u);
  ASSERT_EQ(profile.sittings.size(), c.sittings_after);
  EXPECT_EQ(profile.sittings.front().started, earlier_start_);
  EXPECT_EQ(profile.sittings.back().rows, c.last_sitting_rows);
  if (c.sittings_after == 2) {
    EXPECT_EQ(profile.sittings.front().rows, c.earlier_rows);
    EXPECT_GE(profile.sittings.back().started, started);
    EXPECT_FALSE(SawAlert(trainer::kMoreSittings));
  } else {
    EXPECT_TRUE(SawAlert(trainer::kMoreSittings));
  }
}

// 99 earlier rows and 6 impostor rows: the book starts beyond the plain recogniser's 100.
INSTANTIATE_TEST_SUITE_P(
    Sittings, LaterStartTest,
    ::testing::Values(
        LaterStart{"HoursLaterIsTheNextSitting", 99, 5,
                   "# of words : You = 99 Impostors = 6  (sitting 2 of 3: 0)",
                   "# of words : You = 102 Impostors = 6  (sitting 2 of 3: 3)", 2, 3},
        LaterStart{"WithinTheHoursIsTheSameSitting", 9, 1,
                   "# of words : You = 9 Impostors = 6  (sitting 1 of 3: 9)",
                   "# of words : You = 12 Impostors = 6  (sitting 1 of 3: 12)", 1, 12}),
    [](const ::testing::TestParamInfo<LaterStart>& info) { return std::string(info.param.name); });

// A later sitting's start, with the start-up question on screen as a real modal alert is (the
// other windows' messages go on while it waits): no internal error, the status line shows
// the sitting and its counts while the question waits, and after "Record typing styles" the
// buttons follow the loaded rows at once, before any word is typed.
TEST_F(SittingsTest, ALaterSittingStartsWithItsCountsShownAndItsButtonsReady) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  ASSERT_NO_FATAL_FAILURE(WriteProfileOfOneSitting(9, 5));
  std::string status_while_asked = "(not asked)";
  while_alert_shown_ = [&](const platform::gui::AlertContent& alert) {
    if (alert.text != trainer::kStartQuestion) return;
    Settle();
    if (App().MainWindow() != nullptr) status_while_asked = Window().StatusLine()->Text();
  };
  RunTrainer([&] {
    for (const platform::gui::AlertContent& alert : alerts_)
      EXPECT_NE(alert.title, "Internal Error") << alert.text;
    EXPECT_EQ(status_while_asked, "# of words : You = 9 Impostors = 6  (sitting 2 of 3: 0)");
    EXPECT_EQ(Window().StatusLine()->Text(), "# of words : You = 9 Impostors = 6  (sitting 2 of 3: 0)");
    EXPECT_TRUE(View().ImpostorCheckBox()->IsEnabled());
    EXPECT_TRUE(View().LaunchButton()->IsEnabled());
  });
}

// Without a trained network a test can only fail: Enter on the start-up question records.
TEST_F(SittingsTest, WithoutANetworkRecordingIsTheStartQuestionsDefault) {
  RunTrainer([&] {
    const platform::gui::AlertContent* question = nullptr;
    for (const platform::gui::AlertContent& alert : alerts_)
      if (alert.text == trainer::kStartQuestion) question = &alert;
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->buttons.size(), 2u);
    EXPECT_EQ(question->buttons[size_t(question->default_button)], trainer::kStartRecord);
  });
}

// A damaged profile found at the start is said so in an alert, kept aside beside it (its
// bytes as they were, readable by the user alone), and the start is a first sitting. A
// sitting dated more than a day after now is damage, not time that passed.
struct DamagedSittings {
  const char* name;
  std::string (*sittings)(int64_t now);  // what stands instead of the profile's sitting line
  const char* why;                       // in the alert
};

class DamagedProfileTest : public SittingsTest,
                           public ::testing::WithParamInterface<DamagedSittings> {};

TEST_P(DamagedProfileTest, IsSaidKeptAsideAndTheStartIsAFirstSitting) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  ASSERT_NO_FATAL_FAILURE(WriteProfileOfOneSitting(9, 5));
  std::string text;
  {
    std::ifstream in(ProfilePath());
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const std::string line = "sitting " + std::to_string(earlier_start_) + " 9\n";
  const size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, line.size(), GetParam().sittings(int64_t(std::time(nullptr))));
  { std::ofstream(ProfilePath(), std::ios::trunc) << text; }

  RunTrainer([&] {
    const platform::gui::AlertContent* damaged = nullptr;
    for (const platform::gui::AlertContent& alert : alerts_)
      if (alert.text.find("Your recognition profile is damaged") != std::string::npos) damaged = &alert;
    ASSERT_NE(damaged, nullptr) << ::testing::PrintToString(AlertTexts());
    EXPECT_NE(damaged->text.find(GetParam().why), std::string::npos) << damaged->text;
    EXPECT_NE(damaged->text.find("earlier sittings cannot be used"), std::string::npos);
    EXPECT_NE(damaged->text.find(ProfilePath() + ".damaged"), std::string::npos) << damaged->text;
    EXPECT_NE(damaged->text.find("Launch Learning"), std::string::npos);
    EXPECT_EQ(View().State().book.Scheme(), 0);
    AddWord(typing::word1);
    EXPECT_EQ(Window().StatusLine()->Text(), "# of words : You = 1 Impostors = 0  (sitting 1 of 3: 1)");
  });
  EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
  std::ifstream kept(ProfilePath() + ".damaged");
  std::ostringstream bytes;
  bytes << kept.rdbuf();
  EXPECT_EQ(bytes.str(), text);
  EXPECT_EQ(std::filesystem::status(ProfilePath() + ".damaged").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(
    Sittings, DamagedProfileTest,
    ::testing::Values(
        DamagedSittings{"AThousandSittingLines",
                        [](int64_t now) {
                          std::string lines;
                          for (int i = 0; i < 1000; ++i)
                            lines += "sitting " + std::to_string(now - 3600 * 5 + i) + " 1\n";
                          return lines;
                        },
                        "more than 3 sittings"},
        DamagedSittings{"ANegativeStart",
                        [](int64_t) { return std::string("sitting -5 9\n"); }, "line "},
        DamagedSittings{"ARowCountThatDoesNotMatch",
                        [](int64_t now) { return "sitting " + std::to_string(now - 3600) + " 500\n"; },
                        "the sittings hold more rows than the profile"},
        DamagedSittings{"ASittingInTheYear2100",
                        [](int64_t) { return std::string("sitting 4102444800 9\n"); },
                        "a sitting is dated after today"},
        DamagedSittings{"AClockSetBackThreeDays",
                        [](int64_t now) { return "sitting " + std::to_string(now + 3 * 86400) + " 9\n"; },
                        "a sitting is dated after today"}),
    [](const ::testing::TestParamInfo<DamagedSittings>& info) { return std::string(info.param.name); });

// The first sitting's learning is followed by the advice to come back on other days.
TEST_F(SittingsTest, AfterTheFirstSittingsLearningTheTrainerAdvisesMoreSittings) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  const int64_t started = int64_t(std::time(nullptr));
  RunTrainer([&] {
    EXPECT_EQ(View().State().book.Scheme(), 0);
    // Rounds a little apart, as a person types: the user's rows must not all be the same.
    for (Rhythm rhythm : {Rhythm{78, 124}, Rhythm{82, 117}, Rhythm{80, 121}}) AddRound(rhythm);
    ClickImpostor();
    AddRound(kImpostor);
    ASSERT_TRUE(LaunchLearning()) << ::testing::PrintToString(AlertTexts());
    ASSERT_TRUE(WaitFor([&] { return SawAlert(trainer::kMoreSittings); }));
    const std::vector<std::string> texts = AlertTexts();
    const auto learned = std::find(texts.begin(), texts.end(), trainer::LearningOK);
    ASSERT_NE(learned, texts.end());
    ASSERT_NE(learned + 1, texts.end());
    EXPECT_EQ(*(learned + 1), trainer::kMoreSittings);
  });
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
  ASSERT_EQ(profile.sittings.size(), 1u);
  EXPECT_GE(profile.sittings[0].started, started);
  EXPECT_EQ(profile.sittings[0].rows, 9);
}

// Three sittings done long ago: a new enrolment from an empty book, as a first sitting.
TEST_F(SittingsTest, AfterThreeSittingsAStartBeginsANewEnrolment) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  ASSERT_NO_FATAL_FAILURE(WriteProfileOfOneSitting(9, 30));
  recognition::RecognitionProfile profile;
  ASSERT_OK_AND_ASSIGN(profile, result_testing::Present(recognition::LoadProfile(ProfilePath())));
  profile.sittings = {{earlier_start_, 3}, {earlier_start_ + 1, 3}, {earlier_start_ + 2, 3}};
  ASSERT_OK(recognition::SaveProfile(ProfilePath(), profile));
  RunTrainer([&] {
    Settle();
    EXPECT_EQ(View().State().book.Scheme(), 0);
    EXPECT_EQ(Window().StatusLine()->Text(), "");
    AddWord(typing::word1);
    EXPECT_EQ(Window().StatusLine()->Text(), "# of words : You = 1 Impostors = 0  (sitting 1 of 3: 1)");
  });
}

TEST_F(SittingsTest, APlainLearningOfABookOfMoreThanAHundredRowsIsRefused) {
  ASSERT_OK(trainer::SaveSettings(SettingsPath(), {true}));
  ASSERT_NO_FATAL_FAILURE(WriteProfileOfOneSitting(99, 5));
  RunTrainer([&] {
    Settle();
    ASSERT_GT(View().State().book.Scheme(), typing::kBookRows);
    ASSERT_OK(App().Adaptive().SetEnabled(false));
    alerts_.clear();
    Launch();
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kPlainBookTooLarge});
    EXPECT_FALSE(View().RequestPending());
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
  });
}

}  // namespace
}  // namespace trainer_test

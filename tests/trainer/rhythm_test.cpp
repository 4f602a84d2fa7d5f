// The "Rhythm" window: opened from the Window menu and after a learning, it shows the book's
// typings key by key (mean, spread and every typing, the user's and the impostors' apart),
// and after a test the tested typing with its score against the threshold.
#include <cmath>

#include "platform/gui/menu.h"
#include "trainer/clav_texts.h"
#include "trainer/rhythm_chart.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"

namespace trainer_test {
namespace {

using platform::gui::ChartData;
using platform::gui::ChartSeries;

// The sample standard deviation of `count` typings at `a` and as many at `b`.
double DeviationOfTwoGroups(double a, double b, int count) {
  // With as many typings in each group the mean lies halfway. For 78 and 82, three each: mean 80,
  // squares 3 * (4 + 4) = 24, divided by 6 - 1 = 5 gives 4.8, and the root is about 2.19.
  const double mean = (a + b) / 2;
  const double squares = count * ((a - mean) * (a - mean) + (b - mean) * (b - mean));
  return std::sqrt(squares / (2 * count - 1));
}

class RhythmTest : public TrainerTest {
 protected:
  // Null until the window is first opened; afterwards the same window is kept, even while hidden.
  trainer::RhythmWindow* RhythmWin() { return Window().Rhythm(); }
  bool RhythmShown() { return RhythmWin() != nullptr && !RhythmWin()->IsHidden(); }
  // Needs an existing window, so call it after RhythmShown() has been asserted. It returns a
  // reference to the chart's own data, not a copy.
  const ChartData& Chart() { return RhythmWin()->Chart()->Data(); }

  // Every key of the series has `hold` (panel 0) or `gap` (panel 1, none for key 1) as its
  // mark, with this spread and this many typings.
  static void ExpectEvenSeries(const ChartSeries& series, bool holds, double value, double spread,
                               size_t typings) {
    // The size is asserted before the loop indexes the marks. A failed assertion leaves this
    // helper only; the calling test goes on.
    ASSERT_EQ(series.marks.size(), size_t(trainer::kRhythmKeys)) << series.label;
    for (int key = 0; key < trainer::kRhythmKeys; ++key) {
      SCOPED_TRACE(series.label + (holds ? ", hold of key " : ", gap of key ") + std::to_string(key + 1));
      const platform::gui::ChartMark& mark = series.marks[size_t(key)];
      // A gap is the time before a key since the one ahead of it was released, so the first key
      // has none and its mark must be absent rather than zero.
      if (!holds && key == 0) {
        EXPECT_FALSE(mark.present);
        continue;
      }
      ASSERT_TRUE(mark.present);
      EXPECT_NEAR(mark.value, value, 1e-9);
      EXPECT_NEAR(mark.spread, spread, 1e-9);
      EXPECT_EQ(mark.samples.size(), typings);
    }
  }
};

TEST_F(RhythmTest, TheMenuOpensTheBooksRhythmKeyByKeyAndItsCloseBoxOnlyHidesIt) {
  RunTrainer([&] {
    // Two user rounds of three words make six typings. Their holds of 78 and 82 average 80 and
    // their gaps of 124 and 116 average 120, which gives the chart a known mean and a spread other
    // than zero.
    AddRound(Rhythm{78, 124});
    AddRound(Rhythm{82, 116});
    ClickImpostor();
    AddRound(Rhythm{210, 30});
    // The window is created on demand: nothing exists before the menu item is triggered.
    ASSERT_EQ(RhythmWin(), nullptr);
    platform::gui::MenuItem* item = Window().RhythmItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Label(), trainer::kRhythmItem);
    EXPECT_EQ(Window().Bar()->SubmenuAt(0)->FindItem(trainer::kRhythmItem), item);
    ASSERT_TRUE(item->Trigger());
    Settle();
    ASSERT_TRUE(RhythmShown());
    EXPECT_EQ(RhythmWin()->Title(), trainer::kRhythmTitle);

    const ChartData& chart = Chart();
    EXPECT_EQ(chart.categories.size(), size_t(trainer::kRhythmKeys));
    ASSERT_EQ(chart.panels.size(), 2u);
    const double holdSpread = DeviationOfTwoGroups(78, 82, 3);
    const double gapSpread = DeviationOfTwoGroups(124, 116, 3);
    for (int panel = 0; panel < 2; ++panel) {
      const bool holds = panel == 0;
      const auto& series = chart.panels[size_t(panel)].series;
      ASSERT_EQ(series.size(), 2u) << "no test yet: the user's and the impostors' series only";
      EXPECT_EQ(series[0].label, "You (6 typings)");
      EXPECT_EQ(series[0].color, trainer::kUserColour);
      EXPECT_EQ(series[1].label, "Impostors (3 typings)");
      EXPECT_EQ(series[1].color, trainer::kImpostorColour);
      ExpectEvenSeries(series[0], holds, holds ? 80 : 120, holds ? holdSpread : gapSpread, 6);
      // The three impostor typings are identical, so their spread is exactly 0.
      ExpectEvenSeries(series[1], holds, holds ? 210 : 30, 0, 3);
    }
    // The gauge shows a test's score, so it is absent until a test has been made; the second note
    // says so in words.
    EXPECT_FALSE(chart.gauge.has_value());
    ASSERT_EQ(chart.notes.size(), 2u);
    EXPECT_EQ(chart.notes[1].text, trainer::TestSentence(std::nullopt));

    // Closed, it is hidden and kept; the menu shows it again with the book as it is now.
    RhythmWin()->PostMessage(platform::B_QUIT_REQUESTED);
    Settle();
    ASSERT_NE(RhythmWin(), nullptr);
    EXPECT_TRUE(RhythmWin()->IsHidden());
    AddWord(typing::word1, Rhythm{200, 40});
    // Kept to prove by its address that the menu shows the old window again instead of making a
    // second one.
    trainer::RhythmWindow* before = RhythmWin();
    ASSERT_TRUE(item->Trigger());
    Settle();
    EXPECT_EQ(RhythmWin(), before);
    EXPECT_TRUE(RhythmShown());
    // The trainer is still in impostor mode, so the added word raises that series from 3 to 4,
    // which shows that reopening refreshes the chart.
    EXPECT_EQ(Chart().panels[0].series[1].label, "Impostors (4 typings)");
  });
}

TEST_F(RhythmTest, ALearningShowsItAndATestIsDrawnOverItWithItsScoreAndThreshold) {
  RunTrainer([&] {
    ASSERT_TRUE(LearnSmallBook());
    // The window opens on its own after the learning, possibly a little later than the learning is
    // reported, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return RhythmShown(); })) << "the Rhythm window did not show after learning";
    EXPECT_EQ(Chart().panels[0].series.size(), 2u);
    EXPECT_EQ(Chart().panels[0].series[0].label, "You (3 typings)");
    EXPECT_EQ(Chart().panels[0].series[1].label, "Impostors (2 typings)");

    struct Attempt {
      const char* name;
      Rhythm rhythm;
    };
    for (const Attempt& a : {Attempt{"user", Rhythm{90, 100}}, Attempt{"impostor", kImpostor}}) {
      SCOPED_TRACE(a.name);
      alerts_.clear();
      AddWord(typing::word2, a.rhythm);
      Launch();
      ASSERT_TRUE(WaitFor([&] { return !alerts_.empty(); }));
      Settle();
      // Looked up anew for each attempt, as every test replaces the last result.
      const std::optional<trainer::TestResult>& test = App().Adaptive().LastTest();
      ASSERT_TRUE(test.has_value());
      EXPECT_FALSE(test->adaptive);
      EXPECT_TRUE(test->scored);
      EXPECT_EQ(test->threshold, 0.9);
      // The plain recogniser grants strictly above the threshold: a score of exactly 0.9 is
      // refused. The test compares the result with its score and its alert, and leaves open which
      // verdict the network reaches.
      EXPECT_EQ(test->granted, test->score > 0.9);
      EXPECT_EQ(test->granted, alerts_.front().text == trainer::kGranted);

      const ChartData& chart = Chart();
      for (int panel = 0; panel < 2; ++panel) {
        const auto& series = chart.panels[size_t(panel)].series;
        ASSERT_EQ(series.size(), 3u);
        EXPECT_EQ(series[2].label, "Last test");
        EXPECT_EQ(series[2].marker, platform::gui::ChartMarker::kDiamond);
        // A single typing has its own times as marks, with a spread of 0 and no samples beneath.
        // The third series is replaced by the second attempt, not added to, so the count stays at
        // 3.
        ExpectEvenSeries(series[2], panel == 0, panel == 0 ? a.rhythm.holdMs : a.rhythm.gapMs, 0, 0);
      }
      ASSERT_TRUE(chart.gauge.has_value());
      EXPECT_EQ(chart.gauge->value, test->score);
      EXPECT_EQ(chart.gauge->threshold, 0.9);
      // The colour follows the stored verdict, so gauge, sentence and alert cannot disagree.
      EXPECT_EQ(chart.gauge->color, test->granted ? trainer::kGrantedColour : trainer::kDeniedColour);
      EXPECT_EQ(chart.notes[1].text, trainer::TestSentence(test));
    }
  });
}

TEST(RhythmSentence, SaysTheScoreTheThresholdAndTheVerdict) {
  struct Case {
    const char* name;
    std::optional<trainer::TestResult> test;
    const char* text;
  };
  trainer::TestResult plain;
  plain.scored = true;
  plain.score = 0.93;
  plain.threshold = 0.9;
  plain.granted = true;
  // Copied from the accepted result and then changed in every field that matters. The scores show
  // the rounding to three decimals, 0.6071 becoming 0.607, and the wording differs: adaptive needs
  // "at least" the threshold, plain "more than" it.
  trainer::TestResult adaptive = plain;
  adaptive.adaptive = true;
  adaptive.score = 0.512;
  adaptive.threshold = 0.6071;
  adaptive.granted = false;
  // Left at its defaults on purpose: a result without a score must read as refused and must not
  // print a number.
  trainer::TestResult unscored;
  const Case cases[] = {
      {"none", std::nullopt, "No test yet: in the test phase, type a word and launch the test."},
      {"plain", plain, "Last test: network output 0.930, needs more than 0.900: accepted."},
      {"adaptive", adaptive, "Last test: score 0.512, needs at least 0.607 (adaptive recognition): refused."},
      {"no score", unscored, "Last test: the server's answer gave no score, so it was refused."},
  };
  // The case's name is printed on failure, as the loop sets no trace of its own.
  for (const Case& c : cases) EXPECT_EQ(trainer::TestSentence(c.test), c.text) << c.name;
}

}  // namespace
}  // namespace trainer_test

// The pattern book behind the view: rows and flags, the clear command in both phases, and
// the counts message ('kBAR') the window gets.
#include "protocol/protocol.h"
#include "trainer/clav_texts.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "typing/window_codes.h"

namespace trainer_test {
namespace {

// Fills the pattern book through the real controls and checks what the view keeps of it and what
// the window is told. The words typed become rows whose flag follows the impostor box, and storing
// or clearing sends the window the new counts. The button for clearing has two roles: in the
// learning phase it asks before emptying the book, in the test phase it leads back to learning.
class BookTest : public TrainerTest {
 protected:
  const typing::PatternBook& Book() { return View().State().book; }
  // Records every 'kBAR' that reaches the window.
  void RecordCounts() {
    // The filter sees just the messages that arrive after it is added, so call this before the
    // action to be recorded. It writes through the pointer to counts_, which must outlive it.
    Window().AddFilter(std::make_unique<MessageRecorder>(typing::MSG_STATUS_BAR, &counts_));
  }
  // Three user words, then two impostor words.
  void AddThreeAndTwo() {
    // A full round brings the expected word back to the first, which is why the impostor's words
    // start again with word1.
    AddRound(kUser);
    ClickImpostor();
    AddWord(typing::word1, kImpostor);
    AddWord(typing::word2, kImpostor);
  }

  std::vector<platform::Message> counts_;
};

TEST_F(BookTest, ThreeUserAndTwoImpostorWordsGiveFlagsAndCounts) {
  RunTrainer([&] {
    AddThreeAndTwo();
    ASSERT_EQ(Book().Scheme(), 5);
    EXPECT_EQ(Book().Impostors(), 2);
    std::vector<int32_t> flags;
    // Index 17 of a row, behind the features, holds the flag: 1 for the user, 0 for an impostor.
    for (int32_t r = 0; r < 5; ++r) flags.push_back(Book().LearningRow(r)[17]);
    EXPECT_EQ(flags, (std::vector<int32_t>{1, 1, 1, 0, 0}));
    // Row 5 is the first one past the stored patterns and still reads as zero.
    EXPECT_EQ(Book().LearningRow(5)[0], 0);
    EXPECT_EQ(Window().StatusLine()->Text(), "# of words : You = 3 Impostors = 2");
  });
}

TEST_F(BookTest, ClearAllEmptiesTheBookOnYesAndOnlyRestartsTheRoundOnNo) {
  struct Case {
    const char* name;
    int32_t answer;
    int32_t schemeAfter;
  };
  // The answer is the index of the button in the alert: 0 is "NO !", 1 is "Yes". Each answer gets
  // its own trainer run, which starts with an empty book.
  for (const Case& c : {Case{"Yes", 1, 0}, Case{"NO !", 0, 5}}) {
    SCOPED_TRACE(c.name);
    clear_choice_ = c.answer;
    RunTrainer([&] {
      AddThreeAndTwo();
      alerts_.clear();
      View().ClearButton()->Click();
      Settle();
      ASSERT_NE(LastAlert(), nullptr);
      EXPECT_EQ(LastAlert()->text, trainer::kClearQuestion);
      EXPECT_EQ(LastAlert()->buttons, (std::vector<std::string>{"NO !", "Yes"}));
      EXPECT_EQ(Book().Scheme(), c.schemeAfter);
      EXPECT_EQ(Book().LearningRow(0)[17], c.schemeAfter == 0 ? 0 : 1);
      // Five words had moved the expected index to 2. Both answers put it back to 0, so even a
      // refused clear makes the user begin the round again.
      EXPECT_EQ(View().State().word_number, 0);
      EXPECT_EQ(View().WordField()->Text(), "");
      // The impostor tick goes with the book: "Yes" removes it, "NO !" leaves it as it was.
      EXPECT_EQ(View().ImpostorCheckBox()->Value(), c.schemeAfter == 0 ? 0 : 1);
    });
  }
}

TEST_F(BookTest, ToLearnPhaseAsksNothingKeepsTheBookAndRelabelsItself) {
  RunTrainer([&] {
    // Learning switches to the test phase, where the same button carries the other label and
    // command.
    ASSERT_TRUE(LearnSmallBook());
    ASSERT_EQ(View().ClearButton()->Label(), trainer::kToLearnLabel);
    alerts_.clear();
    View().ClearButton()->Click();
    Settle();
    EXPECT_TRUE(alerts_.empty());
    EXPECT_EQ(Book().Scheme(), 5);
    EXPECT_EQ(View().ClearButton()->Label(), trainer::STR_DELETE_MENU);
    EXPECT_EQ(View().LaunchButton()->Label(), trainer::STR_ADD_ITEM);
    EXPECT_EQ(View().TestCheckBox()->Value(), 0);
    EXPECT_EQ(Window().StepNumber(3)->Text(), "4-");
  });
}

TEST_F(BookTest, TheCountsMessageNamesTheNextWordOnlyAfterAStoredPattern) {
  RunTrainer([&] {
    RecordCounts();
    AddWord(typing::word1);
    View().ClearButton()->Click();
    Settle();
    // One message comes from the stored word and one from the clear.
    ASSERT_EQ(counts_.size(), 2u);
    int32_t word = -1, scheme = -1;
    EXPECT_EQ(counts_[0].FindInt32("word_number", &word), platform::B_OK);
    EXPECT_EQ(word, 1);
    EXPECT_EQ(counts_[0].FindInt32("Scheme", &scheme), platform::B_OK);
    EXPECT_EQ(scheme, 1);
    // A clear sends the counts without the next word, so a receiver has to treat that field as
    // optional.
    EXPECT_FALSE(counts_[1].HasField("word_number"));
    EXPECT_EQ(counts_[1].FindInt32("Scheme", &scheme), platform::B_OK);
    EXPECT_EQ(scheme, 0);
    EXPECT_TRUE(counts_[1].HasField("Impostors"));
  });
}

}  // namespace
}  // namespace trainer_test

// The Add operation through the real field: features of the stored row, the expected-word
// cycle, refused attempts, the test phase's word check and the 100-pattern limit.
#include <QString>
#include <algorithm>

#include "platform/gui/test_keys.h"
#include "protocol/codec.h"
#include "trainer/requests.h"
#include "trainer/clav_texts.h"
#include "trainer_fixture.h"
#include "typing/practice_words.h"
#include "tests/platform/result_testing.h"

namespace trainer_test {
namespace {

namespace keys = platform::gui::test;
using typing::word1;
using typing::word2;
using typing::word3;

// Drives the Add operation with synthetic key events in the real word field and reads the outcome
// back from the view's state. Key times pass from the events into the capture, Enter turns the
// capture into a pattern or an alert, and a stored pattern ends up in a learning row or, in the
// test phase, in the test slot. Exact times matter because the features are differences between
// them in microseconds. TypeWithTimes serves the tests that need chosen times; the others use the
// fixture's regular typing.
class AddingTest : public TrainerTest {
 protected:
  const typing::PatternBook& Book() { return View().State().book; }
  platform::gui::TextControl* Field() { return View().WordField(); }

  // Types `word` with the given press and release times (ms) of its first keys; the other
  // keys follow at a regular pace. Then Enter.
  void TypeWithTimes(const std::string& word, const std::vector<quint64>& presses,
                     const std::vector<quint64>& releases, bool lastRelease = true) {
    struct Event {
      quint64 at;
      bool down;
      QChar letter;
    };
    std::vector<Event> events;
    // Keys without a given time continue from here in steps of 200 ms, and the step is added
    // before use. With no times given, the first key goes down at 1200 and the ninth at 2800;
    // after a last given press of 1230, the next comes at 1630.
    quint64 t = presses.empty() ? 1000 : presses.back() + 200;
    for (size_t i = 0; i < word.size(); ++i) {
      const QChar letter(word[i]);
      const quint64 down = i < presses.size() ? presses[i] : (t += 200);
      const quint64 up = i < releases.size() ? releases[i] : down + 80;
      events.push_back({down, true, letter});
      if (i + 1 < word.size() || lastRelease) events.push_back({up, false, letter});
    }
    // Presses and releases were pushed key by key, so overlapping keys are out of time order until
    // sorted. The stable sort leaves events with equal times in the order pushed, which puts a
    // key's press before its own release.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.at < y.at; });
    for (const Event& e : events) {
      // Qt's key codes for letters are those of the capitals, while the text sent along keeps the
      // case as typed.
      const int key = e.letter.toUpper().unicode();
      if (e.down)
        keys::SendKeyDown(Field(), key, QString(e.letter), e.at);
      else
        keys::SendKeyUp(Field(), key, QString(e.letter), e.at);
    }
    // The pending key messages have to be handled before Enter evaluates the capture.
    Settle();
    PressEnter(t + 1000);
  }
};

TEST_F(AddingTest, TheWorkedExampleGivesTheFirstFeatures) {
  RunTrainer([&] {
    TypeWithTimes(word1, {1000, 1150, 1230}, {1080, 1240, 1300});
    ASSERT_EQ(Book().Scheme(), 1);
    const auto& row = Book().LearningRow(0);
    EXPECT_EQ(std::vector<int32_t>(row.begin(), row.begin() + 5),
              (std::vector<int32_t>{80000, 90000, 70000, 70000, -10000}));
    // The network receives them divided by 100 000.
    platform::Message less;
    ASSERT_OK_AND_ASSIGN(less, trainer::BuildLearnRequest(Book(), 17));
    const auto decoded = protocol::DecodeLearnRequest(less);
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    const protocol::LearnRequest& request = *decoded;
    EXPECT_EQ(std::vector<double>(request.inputs[0].begin(), request.inputs[0].begin() + 5),
              (std::vector<double>{0.8, 0.9, 0.7, 0.7, -0.1}));
  });
}

TEST_F(AddingTest, ReleasesArePairedWithPressesByPosition) {
  RunTrainer([&] {
    // The second key goes up (1100) before the first (1200): release 0 is the second key's.
    TypeWithTimes(word1, {1000, 1050}, {1200, 1100});
    ASSERT_EQ(Book().Scheme(), 1);
    const auto& row = Book().LearningRow(0);
    EXPECT_EQ(row[0], 100000);   // R[0] - P[0] = 1100 - 1000
    EXPECT_EQ(row[1], 150000);   // R[1] - P[1] = 1200 - 1050
    EXPECT_EQ(row[2], -50000);   // P[1] - R[0] = 1050 - 1100
  });
}

// Without the last key up, only eight releases face nine presses, and the word is still stored
// rather than refused.
TEST_F(AddingTest, AWordWithEightReleasesIsStoredWithTheLastHoldFromAZeroRelease) {
  RunTrainer([&] {
    TypeWithTimes(word1, {}, {}, /*lastRelease=*/false);
    ASSERT_EQ(Book().Scheme(), 1);
    // Hold 8 = 0 - P[8]: the negated low bits of the last press time.
    const quint64 lastPressMs = 1000 + 200 * 9;
    // Index 15 is the hold of the ninth key. Its press at 2800 ms gives 0 - 2800000.
    EXPECT_EQ(Book().LearningRow(0)[15], -int32_t(lastPressMs * 1000));
  });
}

TEST_F(AddingTest, TheLearningPhaseExpectsTheWordsInTurn) {
  RunTrainer([&] {
    struct Attempt {
      const char* typed;
      const char* alert;  // nullptr: stored
      int32_t expectedAfter;
    };
    // A refused word leaves the expected index where it was, and the third stored word brings it
    // back to 0. Four of the six attempts are stored.
    const Attempt attempts[] = {
        {word2, trainer::kWrongWord, 0}, {word1, nullptr, 1}, {word1, trainer::kWrongWord, 1},
        {word2, nullptr, 2},             {word3, nullptr, 0}, {word1, nullptr, 1},
    };
    int32_t stored = 0;
    for (const Attempt& a : attempts) {
      SCOPED_TRACE(a.typed);
      alerts_.clear();
      AddWord(a.typed);
      if (a.alert == nullptr) {
        ++stored;
        EXPECT_TRUE(alerts_.empty());
      } else {
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{a.alert});
      }
      EXPECT_EQ(Book().Scheme(), stored);
      EXPECT_EQ(View().State().word_number, a.expectedAfter);
      // Field and capture are emptied after a refusal as well as after a success, so the next
      // attempt starts from nothing.
      EXPECT_EQ(Field()->Text(), "");
      EXPECT_EQ(View().State().capture.a, 0);
    }
  });
}

TEST_F(AddingTest, TenPressesAreForbiddenAndTheWordStaysExpected) {
  RunTrainer([&] {
    AddWord(word1);
    AddWord(word2);
    // "tangerine" with a Shift pressed on the way: the right text, ten presses.
    const quint64 t = Type("tange", 90000);
    // Shift adds a press to the capture but no character to the field: 5 + 1 + 4 = 10 presses for
    // nine letters.
    keys::SendKeyDown(Field(), Qt::Key_Shift, "", t);
    keys::SendKeyUp(Field(), Qt::Key_Shift, "", t + 40);
    Type("rine", t + 100);
    ASSERT_EQ(Field()->Text(), word3);
    ASSERT_EQ(View().State().capture.a, 10);
    alerts_.clear();
    PressEnter(t + 2000);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kForbidden});
    // Index 2 is still the third word, so the user can simply type it again.
    EXPECT_EQ(View().State().word_number, 2);
    EXPECT_EQ(Book().Scheme(), 2);
    EXPECT_EQ(Field()->Text(), "");
  });
}

// A keyboard that gives no key times (its events stamped 0, as virtual keyboards under
// Wayland send them; or a key whose release is stamped before its press): the word is
// refused with the trainer's own text, nothing of it is stored and the word stays expected.
TEST_F(AddingTest, AWordWithoutKeyTimesIsRefusedAndNothingOfItIsStored) {
  struct Keyboard {
    const char* name;
    quint64 (*press)(int key);
    quint64 (*release)(int key);
  };
  const Keyboard keyboards[] = {
      {"EveryEventStampedZero", [](int) { return quint64(0); }, [](int) { return quint64(0); }},
      {"APressStampedZero", [](int key) { return key == 4 ? 0 : 5000 + 200 * quint64(key); },
       [](int key) { return 5080 + 200 * quint64(key); }},
      {"AKeyReleasedBeforeItsPress", [](int key) { return 5000 + 200 * quint64(key); },
       [](int key) { return key == 6 ? 5000 + 200 * quint64(key) - 3 : 5080 + 200 * quint64(key); }},
  };
  RunTrainer([&] {
    AddWord(word1);
    for (const Keyboard& keyboard : keyboards) {
      SCOPED_TRACE(keyboard.name);
      alerts_.clear();
      // In the order a person types, each key's release after its press.
      for (int key = 0; key < int(std::string(word2).size()); ++key) {
        const QChar letter(word2[key]);
        keys::SendKeyDown(Field(), letter.toUpper().unicode(), QString(letter), keyboard.press(key));
        keys::SendKeyUp(Field(), letter.toUpper().unicode(), QString(letter), keyboard.release(key));
      }
      Settle();
      ASSERT_EQ(Field()->Text(), word2);
      PressEnter(9000);
      EXPECT_EQ(AlertTexts(), std::vector<std::string>{typing::kNoKeyTimesText});
      EXPECT_EQ(Book().Scheme(), 1);
      EXPECT_EQ(View().State().word_number, 1);
      EXPECT_EQ(Field()->Text(), "");
      EXPECT_EQ(View().State().capture.a, 0);
    }
    // A keyboard with times again: the word is taken.
    AddWord(word2);
    EXPECT_EQ(Book().Scheme(), 2);
  });
}

TEST_F(AddingTest, TheTestPhaseAcceptsAnyWordAndRefusesACapital) {
  RunTrainer([&] {
    ASSERT_TRUE(LearnSmallBook());
    struct Case {
      const char* typed;
      bool stored;
    };
    // The words come out of turn on purpose: the test phase does not follow the learning cycle.
    // The comparison still minds the case, which the last entry shows.
    for (const Case& c : {Case{word3, true}, Case{word2, true}, Case{"Pinecrest", false}}) {
      SCOPED_TRACE(c.typed);
      alerts_.clear();
      AddWord(c.typed);
      EXPECT_EQ(View().State().book.UnPattern, c.stored);
      if (c.stored) {
        EXPECT_TRUE(alerts_.empty());
        // The first feature is the hold of the first key, 80 ms at the fixture's regular pace.
        EXPECT_EQ(Book().TestSlot()[0], 80000);
        Launch();  // sends it, so that the field takes the next word
        EXPECT_TRUE(WaitFor([&] { return !App().Session().WaitingForAnswer(); }));
      } else {
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{trainer::kWrongWord});
      }
      // A test pattern goes to its own slot, so the number of learned patterns stays at the five
      // of the small book.
      EXPECT_EQ(Book().Scheme(), 5);
    }
  });
}

TEST_F(AddingTest, TheHundredthPatternIsTheLast) {
  RunTrainer([&] {
    // 33 rounds of three words make 99 patterns, and one more word reaches the limit.
    for (int i = 0; i < 33; ++i) AddRound();
    AddWord(word1);
    ASSERT_EQ(Book().Scheme(), 100);
    alerts_.clear();
    AddWord(word2);
    // One attempt beyond the limit raises both alerts in this order, although word2 is next in the
    // cycle. Nothing is stored and the field ends up disabled.
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{trainer::kBookFull, trainer::kWrongWord}));
    EXPECT_EQ(Book().Scheme(), 100);
    EXPECT_FALSE(Field()->IsEnabled());
  });
}

}  // namespace
}  // namespace trainer_test

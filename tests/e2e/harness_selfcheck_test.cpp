// The harness against the stand-in program (standin/): keys typed with chosen hold times and
// gaps reach a real Qt window under Xvfb with those timings, and an alert is read from the
// alert log and answered by clicking its buttons.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <string>
#include <vector>

#include "harness/e2e_fixture.h"

namespace e2e {
namespace {

// How far the server's stamps may be from the chosen rhythm. Measured on an idle machine they
// match to the millisecond, and stay within 6 ms with a busy loop on one of two cores; the
// bound only has to catch what is wrong, not slow: keys sent together, a hold taken for a
// gap, a fixed delay between events.
constexpr int kStampToleranceMs = 25;

struct KeyEvent {
  bool press;
  std::string key;
  long long ms;
};

// The stand-in's key log, read again on each call.
class KeyLog {
 public:
  explicit KeyLog(QString path) : path_(std::move(path)) {}
  const QString& Path() const { return path_; }

  QStringList Lines() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) lines.append(QString::fromUtf8(line));
    }
    return lines;
  }
  std::vector<KeyEvent> Events() const {
    std::vector<KeyEvent> events;
    for (const QString& line : Lines()) {
      const QStringList parts = line.split(' ');
      if (parts.size() == 3 && (parts[0] == "press" || parts[0] == "release")) {
        events.push_back({parts[0] == "press", parts[1].toStdString(), parts[2].toLongLong()});
      }
    }
    return events;
  }
  bool WaitForEvents(size_t count) const {
    return WaitUntil([&] { return Events().size() >= count; });
  }
  bool WaitForLine(const QString& wanted) const {
    return WaitUntil([&] { return Lines().contains(wanted); });
  }

 private:
  QString path_;
};

class HarnessSelfCheck : public E2eTest {
 protected:
  // Starts the stand-in and gives its window the keyboard.
  void StartStandIn() {
    program_ = session_->Launch(E2E_STANDIN_EXE, {keyLog_.Path()});
    ASSERT_NE(program_, nullptr);
    const std::optional<WindowId> window = session_->Display().WaitForWindow("E2E stand-in");
    ASSERT_TRUE(window.has_value()) << "the stand-in's window did not show";
    ASSERT_EQ(session_->Display().Focus(*window), platform::B_OK);
    window_ = *window;
  }

  KeyLog keyLog_{QString()};
  Program* program_ = nullptr;
  WindowId window_ = 0;

  void SetUp() override {
    E2eTest::SetUp();
    keyLog_ = KeyLog(session_->Path("keys.log"));
  }
};

struct RhythmCase {
  const char* name;
  std::string word;
  Rhythm rhythm;
};

class TypedRhythm : public HarnessSelfCheck, public ::testing::WithParamInterface<RhythmCase> {};

TEST_P(TypedRhythm, ReachesTheWindowWithTheChosenHoldTimesAndGaps) {
  const RhythmCase& typed = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartStandIn());
  TypingReport report;
  ASSERT_EQ(session_->Keys().Type(typed.word, typed.rhythm, &report), platform::B_OK);
  ASSERT_TRUE(keyLog_.WaitForEvents(2 * typed.word.size())) << keyLog_.Lines().join('\n').toStdString();
  Shot("typed", window_);

  // Each key's press and release, in the order of the presses.
  const std::vector<KeyEvent> events = keyLog_.Events();
  std::vector<long long> presses, releases;
  std::string pressed;
  for (size_t i = 0; i < events.size(); ++i) {
    if (!events[i].press) continue;
    pressed += events[i].key;
    presses.push_back(events[i].ms);
    for (size_t j = i + 1; j < events.size(); ++j) {
      if (!events[j].press && events[j].key == events[i].key) {
        releases.push_back(events[j].ms);
        break;
      }
    }
  }
  ASSERT_EQ(pressed, typed.word);
  ASSERT_EQ(releases.size(), presses.size()) << "a key was not released";
  Rhythm seen;
  for (size_t i = 0; i < presses.size(); ++i) {
    seen.holdsMs.push_back(int(releases[i] - presses[i]));
    if (i > 0) seen.gapsMs.push_back(int(presses[i] - releases[i - 1]));
  }

  // The window saw exactly what the server stamped, and that is the chosen rhythm.
  EXPECT_EQ(seen.holdsMs, report.stamped.holdsMs);
  EXPECT_EQ(seen.gapsMs, report.stamped.gapsMs);
  const int difference = LargestDifferenceMs(seen, typed.rhythm);
  EXPECT_GE(difference, 0);
  EXPECT_LE(difference, kStampToleranceMs) << "holds " << ::testing::PrintToString(seen.holdsMs) << " gaps "
                                           << ::testing::PrintToString(seen.gapsMs);
  RecordProperty("largest_difference_ms", difference);
  RecordProperty("latest_send_us", std::to_string(report.latestSend.count()));
}

void PrintTo(const RhythmCase& typed, std::ostream* out) { *out << typed.name << " " << typed.word; }

INSTANTIATE_TEST_SUITE_P(
    Rhythms, TypedRhythm,
    ::testing::Values(
        RhythmCase{"Even", "pinecrest", EvenRhythm(9, 80, 160)},
        RhythmCase{"Varied", "riverbend",
                   {{83, 120, 64, 97, 141, 72, 105, 58, 130}, {150, 95, 210, 60, 180, 125, 240, 75}}},
        // Rolled keys: the next key goes down before the previous one comes up.
        RhythmCase{"Overlapping", "tangerine",
                   {{110, 95, 120, 100, 90, 130, 105, 115, 100}, {-30, 40, -45, 70, -20, 55, -35, 60}}}),
    [](const ::testing::TestParamInfo<RhythmCase>& info) { return std::string(info.param.name); });

TEST_F(HarnessSelfCheck, AnAlertIsReadFromTheLogAndAnsweredByItsButtons) {
  ASSERT_NO_FATAL_FAILURE(StartStandIn());
  ASSERT_EQ(session_->Keys().Type("pinecrest"), platform::B_OK);
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);

  std::optional<Alert> alert = session_->Alerts().Next();
  ASSERT_TRUE(alert.has_value()) << "no alert was logged";
  EXPECT_EQ(alert->title, "Add menu alert");
  EXPECT_EQ(alert->text, "You typed:\npinecrest");
  ASSERT_NE(alert->Button("Again"), nullptr) << alert->Describe();
  ASSERT_NE(alert->Button("Good !"), nullptr) << alert->Describe();
  ASSERT_TRUE(session_->Display().WaitUntilViewable(alert->window));
  EXPECT_EQ(session_->Display().Title(alert->window), "Add menu alert");
  Shot("alert");

  // "Again" closes the alert and empties the field; the program goes on.
  ASSERT_EQ(Answer(session_->Display(), *alert, "Again"), platform::B_OK);
  ASSERT_TRUE(keyLog_.WaitForLine("answered Again")) << keyLog_.Lines().join('\n').toStdString();

  ASSERT_EQ(session_->Display().Focus(window_), platform::B_OK);
  ASSERT_EQ(session_->Keys().Type("riverbend"), platform::B_OK);
  ASSERT_EQ(session_->Keys().Press("Return"), platform::B_OK);
  alert = session_->Alerts().Next();
  ASSERT_TRUE(alert.has_value()) << "no second alert was logged";
  EXPECT_EQ(alert->text, "You typed:\nriverbend");

  // "Good !" ends the program.
  ASSERT_EQ(Answer(session_->Display(), *alert, "Good !"), platform::B_OK);
  ASSERT_TRUE(keyLog_.WaitForLine("answered Good !"));
  EXPECT_EQ(program_->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(session_->Alerts().All().size(), 2u);
}

}  // namespace
}  // namespace e2e

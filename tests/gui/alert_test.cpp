// Alerts answered by a test: what they show, the index they give, and the log lines.
#include <gtest/gtest.h>

#include "gui_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/gui/alert.h"

namespace platform::gui {
namespace {

// Runs alerts without a person: mostly through a responder that picks the button, and once with a
// real message box that a timer clicks. The parameterised cases compare the content handed to the
// responder and the index Go() returns; the log tests point COGITRON_ALERT_LOG at a temporary
// file, call Go() and parse the JSON lines it leaves. The responder and the environment variable
// belong to the whole process, so the fixtures undo them in their destructors.
struct AlertCase {
  const char* name;
  AlertContent shown;
  int32_t answer;
};

class AlertVariantTest : public ::testing::TestWithParam<AlertCase> {
 protected:
  // The responder captures locals of the test body by reference, so it must be gone before another
  // test calls Go().
  ~AlertVariantTest() override { Alert::SetResponder({}); }
};

// Labels past the end of the list become null pointers: {"OK"} is passed as "OK", null, null. The
// label pointers point into c, which outlives the constructor call. A case can have three labels
// at most, as a fourth would not be passed on.
Alert MakeAlert(const AlertContent& c) {
  const auto button = [&](size_t i) { return i < c.buttons.size() ? c.buttons[i].c_str() : nullptr; };
  // The constructor takes the width before the type, the reverse of their order in the cases'
  // braces.
  return Alert(c.title, c.text, button(0), button(1), button(2), c.width, c.type);
}

TEST_P(AlertVariantTest, TheResponderSeesTheContentAndChoosesTheButton) {
  const AlertCase& c = GetParam();
  std::vector<AlertContent> seen;
  Alert::SetResponder([&](const AlertContent& content) {
    seen.push_back(content);
    return c.answer;
  });
  EXPECT_EQ(MakeAlert(c.shown).Go(), c.answer);
  // Comparing with a one-element vector also proves that the responder was asked exactly once.
  EXPECT_EQ(seen, std::vector<AlertContent>{c.shown});
}

// Each answer counts the buttons from 0, so the 2 of the last case stands for "Maybe". The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Variants, AlertVariantTest,
    ::testing::Values(
        AlertCase{"OneButton",
                  {"Add menu alert", "Please type a correct word", {"OK"}, B_INFO_ALERT, B_WIDTH_AS_USUAL},
                  0},
        AlertCase{"TwoButtonsEmptyTitle",
                  {"", "What do you want to do ?", {"Test typing style", "Record typing styles"},
                   B_WARNING_ALERT, B_WIDTH_FIXED},
                  1},
        AlertCase{"StopWithLineBreak",
                  {"Internal Error", "Internal Error:\nCouldn't find the delete button.", {"OK"},
                   B_STOP_ALERT, B_WIDTH_AS_USUAL},
                  0},
        AlertCase{"ThreeButtonsFromWidest",
                  {"t", "x", {"No", "Yes", "Maybe"}, B_IDEA_ALERT, B_WIDTH_FROM_WIDEST}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets COGITRON_ALERT_LOG to a fresh file for the test's time and reads its lines back.
class AlertLogTest : public ::testing::Test {
 protected:
  AlertLogTest() {
    path_ = dir_.filePath(QStringLiteral("alerts.log"));
    qputenv("COGITRON_ALERT_LOG", path_.toUtf8());
  }
  ~AlertLogTest() override {
    Alert::SetResponder({});
    qunsetenv("COGITRON_ALERT_LOG");
  }
  std::vector<QJsonObject> Lines() const { return gui_test::JsonLines(path_); }

  // Deleted with the log inside it when the fixture goes, so no test reads another's lines.
  QTemporaryDir dir_;
  QString path_;
};

// Key order does not matter in the comparison, as QJsonObject compares by key and value. Four
// zeros stand for a button that was never laid out on screen.
QJsonObject Placed(const char* label, int x, int y, int width, int height) {
  return QJsonObject{{"label", label}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

TEST_F(AlertLogTest, AnAnsweredAlertLogsItsContentWithoutAWindowOrPlaces) {
  Alert::SetResponder([](const AlertContent&) { return 0; });
  Alert("Add menu alert", "No logging file detected !\nYou have to use Clavito before", "No", "Yes")
      .Go();
  // The tab, quotes and backslash need escaping in JSON; parsed back, they must be unchanged.
  Alert("a\tb \"q\"", "back\\slash", "OK").Go();
  Alert("", "untitled", "OK").Go();

  const std::vector<QJsonObject> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (QJsonObject{{"title", "Add menu alert"},
                                   {"text", "No logging file detected !\nYou have to use Clavito before"},
                                   {"window", 0},
                                   {"buttons", QJsonArray{Placed("No", 0, 0, 0, 0), Placed("Yes", 0, 0, 0, 0)}}}));
  EXPECT_EQ(lines[1].value("title").toString(), "a\tb \"q\"");
  EXPECT_EQ(lines[1].value("text").toString(), "back\\slash");
  // An alert without a title shows, and logs, the program's name.
  EXPECT_EQ(lines[2].value("title").toString(), QGuiApplication::applicationDisplayName());
  // Keeps the comparison above from passing on two empty strings.
  EXPECT_FALSE(lines[2].value("title").toString().isEmpty());
}

// A shown alert logs once it is on screen; clicking the middle of a logged button's rectangle
// in the logged window presses that button.
TEST_F(AlertLogTest, AShownAlertLogsItsWindowAndButtonPlacesThatAClickCanUse) {
  QTimer poll;
  QElapsedTimer guard;
  guard.start();
  bool clickedFromLog = false;
  // Go() blocks in the box's own event loop, so the checks and the click have to run from a timer
  // inside that loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    const std::vector<QJsonObject> lines = Lines();
    if (lines.empty()) {
      // Clicking the first button makes Go() return 0, so a missing log line fails the test
      // instead of hanging it.
      if (guard.elapsed() > 10000) box->buttons().front()->click();  // a hang guard
      return;
    }
    // The line is there, so one pass is enough; another tick must not repeat the checks or click
    // again.
    poll.stop();
    const QJsonObject line = lines.front();
    EXPECT_EQ(line.value("title").toString(), "Add menu alert");
    EXPECT_EQ(line.value("text").toString(), "Which one ?");
    // JSON numbers are read as doubles, so the window id is converted before comparing.
    EXPECT_EQ(line.value("window").toDouble(), double(box->winId()));
    EXPECT_EQ(box->windowTitle(), "Add menu alert");
    const QJsonArray buttons = line.value("buttons").toArray();
    ASSERT_EQ(buttons.size(), 3);
    std::vector<QString> labels;
    for (const QJsonValue& value : buttons) {
      const QJsonObject button = value.toObject();
      labels.push_back(button.value("label").toString());
      EXPECT_GT(button.value("width").toInt(), 0);
      EXPECT_GT(button.value("height").toInt(), 0);
    }
    EXPECT_EQ(labels, (std::vector<QString>{"Left", "Middle", "Right"}));
    const QJsonObject middle = buttons[1].toObject();
    // For example, x 100 and width 80 give 140. childAt() counts from the box's top left corner,
    // so the right button is found only if the logged places do too.
    const QPoint centre(middle.value("x").toInt() + middle.value("width").toInt() / 2,
                        middle.value("y").toInt() + middle.value("height").toInt() / 2);
    auto* target = qobject_cast<QAbstractButton*>(box->childAt(centre));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->text(), "Middle");
    clickedFromLog = true;
    target->click();
  });
  poll.start(0);
  EXPECT_EQ(Alert("Add menu alert", "Which one ?", "Left", "Middle", "Right").Go(), 1);
  // Tells a click found through the log from one made by the hang guard.
  EXPECT_TRUE(clickedFromLog);
  EXPECT_EQ(Lines().size(), 1u);
}

}  // namespace
}  // namespace platform::gui

// Alerts answered by a test: what they show, the index they give, and the log line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/gui/alert.h"

namespace platform::gui {
namespace {

struct AlertCase {
  const char* name;
  AlertContent shown;
  int32_t answer;
};

class AlertVariantTest : public ::testing::TestWithParam<AlertCase> {
 protected:
  ~AlertVariantTest() override { Alert::SetResponder({}); }
};

Alert MakeAlert(const AlertContent& c) {
  const auto button = [&](size_t i) { return i < c.buttons.size() ? c.buttons[i].c_str() : nullptr; };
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
  EXPECT_EQ(seen, std::vector<AlertContent>{c.shown});
}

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

TEST(AlertLogTest, EveryAlertAppendsItsLineToTheLogNamedByTheEnvironment) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QStringLiteral("alerts.log"));
  qputenv("COGITRON_ALERT_LOG", log.toUtf8());
  Alert::SetResponder([](const AlertContent&) { return 0; });
  Alert("Add menu alert", "No logging file detected !\nYou have to use Clavito before", "No", "Yes")
      .Go();
  Alert("a\tb", "back\\slash", "OK").Go();
  Alert::SetResponder({});
  qunsetenv("COGITRON_ALERT_LOG");

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(),
            "Add menu alert\tNo logging file detected !\\nYou have to use Clavito before\tNo\tYes\n"
            "a\\tb\tback\\\\slash\tOK\n");
}

}  // namespace
}  // namespace platform::gui

// The control log of ordinary windows: what a test driving real windows reads to click a
// control.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "gui_test_support.h"
#include "platform/gui/box.h"
#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/text_control.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

// Builds a window with nested controls and checks the JSON lines that reach the file named by
// COGITRON_CONTROL_LOG. A line describes the visible controls as they stand after a turn of the
// event loop, so the test changes controls, runs the loop and then reads the file again. The
// fixture sets the variable before the window exists and destroys the windows before unsetting it.
class ControlLogTest : public ::testing::Test {
 protected:
  ControlLogTest() {
    path_ = dir_.filePath(QStringLiteral("controls.log"));
    qputenv("COGITRON_CONTROL_LOG", path_.toUtf8());
  }
  ~ControlLogTest() override {
    Window::DestroyAll();
    qunsetenv("COGITRON_CONTROL_LOG");
  }
  std::vector<QJsonObject> Lines() const { return gui_test::JsonLines(path_); }

  QTemporaryDir dir_;
  QString path_;
};

// The rectangle is x, y, width and height, unlike the edges given to the controls.
QJsonObject Entry(const char* name, const char* label, const char* kind, QRect rect, bool enabled) {
  return QJsonObject{{"name", name},     {"label", label},   {"kind", kind},
                     {"x", rect.x()},    {"y", rect.y()},    {"width", rect.width()},
                     {"height", rect.height()}, {"enabled", enabled}};
}

TEST_F(ControlLogTest, AShownWindowLogsItsVisibleControlsInWindowCoordinates) {
  auto* window = new Window(Rect{100, 100, 400, 300}, "toto", B_TITLED_WINDOW);
  Box* box = window->AddChild(std::make_unique<Box>(Rect{20, 30, 280, 190}, "box"));
  box->AddChild(std::make_unique<TextControl>(Rect{5, 10, 150, 35}, "Pattern", "", "", std::nullopt));
  window->AddChild(std::make_unique<CheckBox>(Rect{10, 200, 110, 220}, "Impostors", "Impostors",
                                              std::nullopt));
  Button* login = box->AddChild(
      std::make_unique<Button>(Rect{160, 10, 240, 35}, "Login", "Login", std::nullopt));
  login->SetEnabled(false);
  box->AddChild(std::make_unique<Button>(Rect{160, 50, 240, 75}, "Hidden", "Hidden", std::nullopt))
      ->Hide();
  EXPECT_TRUE(Lines().empty());  // nothing while the window is hidden

  window->Show();
  // Waiting ends at the first line; draining afterwards gives an unwanted second line the chance
  // to appear before the count.
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return !Lines().empty(); }));
  gui_test::DrainEvents();
  std::vector<QJsonObject> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);  // the changes of one turn make one line
  // Places are offset by the box's corner (20, 30): Pattern at (5, 10) is logged at (25, 40), with
  // width 150 - 5 = 145. Login comes before Impostors although it was added later, because a box's
  // children are listed before the window's next child. The hidden button is left out.
  EXPECT_EQ(lines[0], (QJsonObject{
                          {"window", double(window->Widget()->winId())},
                          {"title", "toto"},
                          {"controls", QJsonArray{
                                           Entry("Pattern", "", "text_control", {25, 40, 145, 25}, true),
                                           Entry("Login", "Login", "button", {180, 40, 80, 25}, false),
                                           Entry("Impostors", "Impostors", "check_box", {10, 200, 100, 20}, true),
                                       }}}));

  // Both changes are made before the loop runs again, so they share the second line. MoveTo()
  // counts within the box: 150 + 20 = 170, and the size stays.
  login->SetEnabled(true);
  login->MoveTo(150, 10);
  ASSERT_TRUE(gui_test::ProcessEventsUntil([&] { return Lines().size() == 2; }));
  const QJsonArray controls = Lines()[1].value("controls").toArray();
  EXPECT_EQ(controls[1].toObject(), Entry("Login", "Login", "button", {170, 40, 80, 25}, true));

  // A turn that changes nothing writes nothing.
  login->MoveTo(150, 10);
  gui_test::DrainEvents();
  EXPECT_EQ(Lines().size(), 2u);
}

}  // namespace
}  // namespace platform::gui

// The whole road through the real server: the network trained on the user's rhythm lets the
// user in and keeps an impostor out.
#include "editor/clav_window.h"
#include "editor/editor_texts.h"
#include "editor_fixture.h"

namespace editor_test {
namespace {

struct Typist {
  const char* name;
  Rhythm (*rhythm)();
  bool admitted;
};

class RoadTest : public EditorOnBus, public ::testing::WithParamInterface<Typist> {};

TEST_P(RoadTest, TheTypedRhythmDecidesWhetherTheEditorOpens) {
  RunApp([this] {
    ASSERT_TRUE(LoginReady());
    TypeWord("tangerine", GetParam().rhythm());
    PressLogin();
    if (GetParam().admitted) {
      ASSERT_TRUE(Until([this] { return !DocumentWindows().empty() &&
                                        DocumentWindows().front()->IsPlaced(); }));
      EXPECT_TRUE(app_->AccessGranted());
      EXPECT_EQ(app_->LoginWindow(), nullptr);
      EXPECT_EQ(DocumentWindows().front()->Title(), "Untitled 1");
      EXPECT_TRUE(alerts_.seen.empty());
      return;
    }
    ASSERT_TRUE(Until([this] { return !alerts_.seen.empty(); }));
    EXPECT_EQ(alerts_.seen.front(),
              (platform::gui::AlertContent{editor::STR_ALERT_TITLE, editor::STR_ACCESS_DENIED,
                                           {"OK !"}}));
    editor::ClavWindow* login = app_->LoginWindow();
    ASSERT_NE(login, nullptr);
    ASSERT_TRUE(Until([login] { return login->View()->State() == editor::LoginState::kReady; }));
    EXPECT_TRUE(login->View()->WordField()->IsEnabled());
    EXPECT_FALSE(login->View()->LoginButton()->IsEnabled());
    EXPECT_TRUE(DocumentWindows().empty());
    // And the login works again: the user gets in at the next attempt.
    TypeWord("pinecrest", UserRhythm());
    PressLogin();
    EXPECT_TRUE(Until([this] { return app_->AccessGranted(); }));
  });
}

INSTANTIATE_TEST_SUITE_P(Typists, RoadTest,
                         ::testing::Values(Typist{"User", UserRhythm, true},
                                           Typist{"Impostor", ImpostorRhythm, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test

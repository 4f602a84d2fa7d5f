// Raw key codes by key role, and distinct codes for every other key.
#include <gtest/gtest.h>

#include <Qt>
#include <set>

#include "platform/gui/key_codes.h"

namespace platform::gui {
namespace {

// Runs RawKeyCode over two disjoint groups of Qt keys. The parameterized test pins the exact code
// of twelve keys, which share eleven codes because Return and Enter both give 71. The plain test
// then takes those eleven codes as a forbidden set for other keys, so a changed role code has to
// be changed in both lists.
struct RoleCase {
  const char* name;
  int qtKey;
  int32_t raw;
};

class KeyRoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(KeyRoleTest, GivesTheRoleCode) {
  EXPECT_EQ(RawKeyCode(GetParam().qtKey), GetParam().raw);
}

INSTANTIATE_TEST_SUITE_P(
    Roles, KeyRoleTest,
    ::testing::Values(RoleCase{"Return", Qt::Key_Return, 71}, RoleCase{"Enter", Qt::Key_Enter, 71},
                      RoleCase{"Backspace", Qt::Key_Backspace, 30},
                      RoleCase{"Home", Qt::Key_Home, 32}, RoleCase{"PageUp", Qt::Key_PageUp, 33},
                      RoleCase{"Delete", Qt::Key_Delete, 52}, RoleCase{"End", Qt::Key_End, 53},
                      RoleCase{"PageDown", Qt::Key_PageDown, 54}, RoleCase{"Up", Qt::Key_Up, 87},
                      RoleCase{"Left", Qt::Key_Left, 97}, RoleCase{"Down", Qt::Key_Down, 98},
                      RoleCase{"Right", Qt::Key_Right, 99}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyCodeTest, EveryOtherKeyHasACodeOfItsOwnApartFromTheRoles) {
  const std::set<int32_t> roles{71, 30, 32, 33, 52, 53, 54, 87, 97, 98, 99};
  std::set<int32_t> seen;
  // Printable keys (space is 32 in Qt, and must not read as Home), then named keys.
  std::vector<int> keys;
  // Qt numbers these keys by their ASCII codes, so handing the value through unchanged would fail:
  // Key_G is 71, the code of Return, and Key_W is 87, that of Up.
  for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key) keys.push_back(key);
  for (int key : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
                  Qt::Key_F1, Qt::Key_F12, Qt::Key_Insert, Qt::Key_CapsLock, Qt::Key_Adiaeresis})
    keys.push_back(key);
  for (int key : keys) {
    const int32_t raw = RawKeyCode(key);
    EXPECT_EQ(roles.count(raw), 0u) << "Qt key " << key;
    // insert gives false in second when an earlier key already had this code.
    EXPECT_TRUE(seen.insert(raw).second) << "Qt key " << key << " shares code " << raw;
  }
  // Key_unknown is the same for both calls, so only the second argument can tell the keys apart.
  EXPECT_NE(RawKeyCode(Qt::Key_unknown, 10), RawKeyCode(Qt::Key_unknown, 11));
}

TEST(KeyCodeTest, ModifiersOfShiftAndCtrl) {
  EXPECT_EQ(KeyModifiers(Qt::ShiftModifier | Qt::ControlModifier), B_SHIFT_KEY | B_COMMAND_KEY);
  EXPECT_EQ(KeyModifiers(Qt::NoModifier), 0);
}

}  // namespace
}  // namespace platform::gui

// The window registry: numbers, the open-window count and the cascade of frames.
#include <gtest/gtest.h>

#include "editor/window_registry.h"

namespace editor {
namespace {

// One registration and the state expected after it: true takes a number and counts, false counts
// without a number, and an empty needId does neither.
struct Registration {
  std::optional<bool> needId;
  std::optional<int32_t> number;
  platform::Rect rect;
  int32_t openAfter;
};

TEST(WindowRegistryTest, RegistrationsGetNumbersAndCascadingFramesInOrder) {
  const Registration table[] = {
      {true, 1, {50, 50, 599, 399}, 1},
      {true, 2, {70, 70, 619, 419}, 2},
      {true, 3, {90, 90, 639, 439}, 3},
      {false, std::nullopt, {110, 110, 659, 459}, 4},  // counted, no number
      {std::nullopt, std::nullopt, {130, 130, 679, 479}, 4},  // frame only, not counted
      {true, 4, {150, 150, 699, 499}, 5},
  };
  // One registry serves all rows, so their order matters. The frame moves by 20 in both directions
  // for each row, numbered or not, while the number after 3 is 4 despite the two rows between.
  WindowRegistry registry;
  for (const Registration& row : table) {
    const Placement placement = registry.Register(row.needId);
    EXPECT_EQ(placement.number, row.number);
    EXPECT_EQ(placement.rect, row.rect);
    EXPECT_EQ(registry.OpenWindows(), row.openAfter);
  }
}

TEST(WindowRegistryTest, OnlyTheFallFromOneToZeroEndsTheProgram) {
  WindowRegistry registry;
  registry.Register(true);
  registry.Register(true);
  EXPECT_FALSE(registry.Unregister());  // 2 -> 1
  EXPECT_TRUE(registry.Unregister());   // 1 -> 0
  EXPECT_FALSE(registry.Unregister());  // 0 -> -1: nothing more
  EXPECT_EQ(registry.OpenWindows(), -1);
  // The count is -1 here, so this registration brings it to 0 rather than 1.
  registry.Register(true);
  EXPECT_FALSE(registry.Unregister());  // 0 -> -1 again, not 1 -> 0
}

}  // namespace
}  // namespace editor
